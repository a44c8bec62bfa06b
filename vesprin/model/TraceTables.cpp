/*
 * Fills the tables of known services and event types once, icons included, and answers lookups in
 * them. Small builders make each row, and builtIn gathers the rows into a list of services,
 * searched in order, and a hash of events keyed by type code. Matching a declared service copies
 * plain data from the row and notes the row's index; serviceIcon later turns that index into a
 * pixmap. This split keeps pixmaps out of the matching, so an index is meaningful only with the
 * table that gave it.
 */
#include "model/TraceTables.h"

// A table entry with its code, its name and its icon from the resource folder.
template <typename Entry>
static Entry iconEntry(int code, const char* name, const QString& folder, const char* iconFile)
{
    // Entry needs the members code, name, iconPath and icon. An icon file that does not load
    // leaves a null pixmap and raises no error.
    Entry entry;
    entry.code = code;
    entry.name = QString::fromLatin1(name);
    entry.iconPath = folder + QString::fromLatin1(iconFile);
    entry.icon = QPixmap(entry.iconPath);
    return entry;
}

static KnownService knownService(int code, const char* name, const char* iconFile, bool taskTarget)
{
    KnownService service =
        iconEntry<KnownService>(code, name, QStringLiteral(":/services/resources/"), iconFile);
    service.taskTarget = taskTarget;
    return service;
}

static SystemEventInfo systemEvent(int code, const char* name, const char* iconFile)
{
    SystemEventInfo info =
        iconEntry<SystemEventInfo>(code, name, QStringLiteral(":/sysevents/resources/"), iconFile);
    // Set for each built-in event, so idInParam2() answers false only for a code the table lacks.
    info.idInParam2 = true;
    return info;
}

TraceTables TraceTables::builtIn()
{
    TraceTables tables;
    // The order of rows decides a match, and a row is not its code: RETURN has code 7 but stands
    // in row 12. Two names may share a code, as SEND_TO_HUB and PUT_TO_HUB do.
    tables.serviceTable = {
        knownService(0, "START_TASK", "SRV_START_TASK.png", true),
        knownService(1, "SUSPEND_TASK", "SRV_SUSPEND_TASK.png", true),
        knownService(2, "RESUME_TASK", "SRV_RESUME_TASK.png", true),
        knownService(3, "STOP_TASK", "SRV_STOP_TASK.png", true),
        knownService(4, "ANY_PACKET", "SRV_ANY_PACKET.png", true),
        knownService(5, "SLEEP_TASK", "SRV_SLEEP_TASK.png", true),
        knownService(6, "AWAKE_TASK", "SRV_AWAKE_TASK.png", true),
        knownService(HUB_PUT, "SEND_TO_HUB", "SRV_SEND_TO_HUB.png", false),
        knownService(HUB_GET, "RECEIVE_FROM_HUB", "SRV_RECEIVE_FROM_HUB.png", false),
        knownService(HUB_PUT, "PUT_TO_HUB", "SRV_SEND_TO_HUB.png", false),
        knownService(HUB_GET, "GET_FROM_HUB", "SRV_RECEIVE_FROM_HUB.png", false),
        knownService(HUB_IOCTL, "IOCTL_HUB", "SRV_SEND_TO_HUB.png", false),
        knownService(7, "RETURN", "SRV_RETURN.png", true),
        knownService(OTHER_SERVICE, "", "SRV_OTHER.png", true),
    };
    const SystemEventInfo events[] = {
        systemEvent(L1_TASK_SWITCH, "L1_TASK_SWITCH", "sys_task_switch.png"),
        systemEvent(L1_SERVICE_REQUEST, "L1_SERVICE_REQUEST", "sys_service_request.png"),
        systemEvent(L1_SERVICE_COMPLETED, "L1_SERVICE_COMPLETED", "sys_service_completed.png"),
        systemEvent(L1_KERNEL_SERVICING_REQUEST, "L1_KERNEL_SERVICING_REQUEST",
                    "sys_kernel_service_request.png"),
        systemEvent(L1_KERNEL_SERVICING_COMPLETED, "L1_KERNEL_SERVICING_COMPLETED",
                    "sys_kernel_service_completed.png"),
        systemEvent(SYNC_MARKER, "SYNC_MARKER", "sync_marker.png"),
        systemEvent(SYNC_PACKET_SENDING, "SYNC_PACKET_SENDING", "sync_send_packet.png"),
        systemEvent(SYNC_PACKET_SENDING_NOTIFICATION, "SYNC_PACKET_SENDING_NOTIFICATION",
                    "sync_send_packet_notify.png"),
        systemEvent(SYNC_PACKET_ROUTING, "SYNC_PACKET_ROUTING", "sync_pass_packet.png"),
        systemEvent(SYNC_PACKET_ROUTING_NOTIFICATION, "SYNC_PACKET_ROUTING_NOTIFICATION",
                    "sync_pass_packet_notify.png"),
        systemEvent(SYNC_PACKET_RECEIVING, "SYNC_PACKET_RECEIVING", "sync_receive_packet.png"),
        systemEvent(SYNC_PACKET_RECEIVING_NOTIFICATION, "SYNC_PACKET_RECEIVING_NOTIFICATION",
                    "sync_receive_packet_notify.png"),
        systemEvent(USER_MARKER, "USER_MARKER", "user_marker.png"),
        systemEvent(L1_ISR, "L1_ISR", "sys_isr.png"),
    };
    // Keyed by code, so a second entry with the same code would replace the first.
    for (const auto& info : events)
        tables.systemEvents.insert(info.code, info);
    return tables;
}

SystemEventInfo TraceTables::eventInfo(int code) const
{
    // The default record has code 0, which is also L1_TASK_SWITCH; its empty name tells a miss,
    // its code does not.
    return systemEvents.value(code);
}

bool TraceTables::idInParam2(int code) const
{
    // Looks at the entry in place, where value() would copy the whole record with its pixmap.
    const auto it = systemEvents.constFind(code);
    return it != systemEvents.constEnd() && it->idInParam2;
}

ServiceInfo TraceTables::matchService(int id, const QString& name) const
{
    ServiceInfo info;
    // Keeps the low 16 bits as a signed number: 65535 becomes -1.
    info.id = static_cast<qint16>(id & 0xFFFF);
    info.name = name;
    for (int row = 0; row < serviceTable.size(); ++row) {
        const KnownService& known = serviceTable.at(row);
        // The known name may stand anywhere in the declared one: "restart_task" contains
        // START_TASK and so takes row 0.
        if (name.contains(known.name, Qt::CaseInsensitive)) {
            info.kind = known.code;
            info.iconPath = known.iconPath;
            info.taskTarget = known.taskTarget;
            info.knownRow = row;
            break;
        }
    }
    return info;
}

QPixmap TraceTables::serviceIcon(const ServiceInfo& service) const
{
    // A knownRow of -1 lies outside the table, for which value() gives a default entry instead of
    // failing as at() would.
    return serviceTable.value(service.knownRow).icon;
}
