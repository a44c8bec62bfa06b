#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVector>

// Event type codes of the traces.
enum SystemEventType {
    L1_TASK_SWITCH = 0,
    L1_SERVICE_REQUEST = 1,
    L1_SERVICE_COMPLETED = -1,
    L1_KERNEL_SERVICING_REQUEST = 2,
    L1_KERNEL_SERVICING_COMPLETED = -2,
    SYNC_MARKER = 3,
    SYNC_PACKET_SENDING = 4,
    SYNC_PACKET_SENDING_NOTIFICATION = -4,
    SYNC_PACKET_ROUTING = 5,
    SYNC_PACKET_ROUTING_NOTIFICATION = -5,
    SYNC_PACKET_RECEIVING = 6,
    SYNC_PACKET_RECEIVING_NOTIFICATION = -6,
    USER_MARKER = 16,
    L1_ISR = 255
};

// Packet events travel with one packet between nodes (types 4, 5, 6 and -4, -5, -6).
inline bool isPacketEvent(int type)
{
    return (type >= SYNC_PACKET_SENDING && type <= SYNC_PACKET_RECEIVING)
        || (type >= SYNC_PACKET_RECEIVING_NOTIFICATION && type <= SYNC_PACKET_SENDING_NOTIFICATION);
}

// Events the packet index holds: the packet events and SYNC_MARKER.
inline bool isIndexedPacketEvent(int type)
{
    return type == SYNC_MARKER || isPacketEvent(type);
}

// Service codes that name hub operations.
enum HubServiceKind { HUB_PUT = 8, HUB_GET = 9, HUB_IOCTL = 10, OTHER_SERVICE = 255 };

// A service the viewer knows by name.
struct KnownService {
    int code = OTHER_SERVICE;
    QString name;
    QPixmap icon;
    QString iconPath;
    bool taskTarget = true;
};

// A service that a trace declares, matched against the known services. It holds no
// pixmap: it is made while the trace is read, maybe on a thread of its own, where no
// pixmap may be made, copied or destroyed. TraceTables::serviceIcon gives its icon.
struct ServiceInfo {
    qint16 id = 0;
    int kind = OTHER_SERVICE;
    QString name;
    QString iconPath;
    bool taskTarget = true;
    int knownRow = -1; // the row of the service table it matched; -1 for none
};

// Name, icon and parameter layout of one event type.
struct SystemEventInfo {
    int code = 0;
    QPixmap icon;
    QString name;
    QString iconPath;
    bool idInParam2 = false;
};

// The built-in service table (in matching order) and the system-event table.
class TraceTables
{
public:
    // Both tables filled; loads the icons, so a QGuiApplication must exist.
    static TraceTables builtIn();

    // The record of a type code; a default record for a code the table lacks.
    SystemEventInfo eventInfo(int code) const;
    bool idInParam2(int code) const;
    // A declared service matched against the known services: the first row whose
    // name occurs in the declared name, regardless of case. Touches no pixmap, so any
    // thread may match.
    ServiceInfo matchService(int id, const QString& name) const;
    // The icon of the row the service matched; a null pixmap for none. GUI thread only.
    QPixmap serviceIcon(const ServiceInfo& service) const;

    QVector<KnownService> serviceTable;
    QHash<int, SystemEventInfo> systemEvents;
};
