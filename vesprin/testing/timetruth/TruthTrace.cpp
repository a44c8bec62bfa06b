/*
 * Turns a generated trace into its file text and predicts, without the reader, which records the
 * events make and what the plain rule reads for them. records() gives one or two entries per
 * event, and plainReadings() takes such a list, whole or with entries left out, and gives one
 * reading per entry in the same order. Both carry state from one event to the next, so the order
 * of the list matters.
 */
#include "timetruth/TruthTrace.h"

bool TruthEventType::isSync(qint32 type)
{
    switch (type) {
    case 3: case 4: case 5: case 6: case -4: case -5: case -6: case 16:
        return true;
    default:
        return false;
    }
}

bool TruthEventType::switchesToTaskZeroFirst(qint32 type)
{
    switch (type) {
    case 2: case 4: case 5: case 6: case -4: case -5: case -6:
        return true;
    default:
        return false;
    }
}

QByteArray TruthTrace::document() const
{
    QByteArray text;
    text.reserve(static_cast<int>(events.size()) * 90 + 400);
    text += "<traceFile>\n"
            "<node id=\"1\" name=\"truth\"/>\n"
            "<tasks>\n"
            "<task id=\"0\" name=\"Kernel\" priority=\"0\"/>\n"
            "<task id=\"1\" name=\"Idle\" priority=\"255\"/>\n"
            "<task id=\"2\" name=\"Control\" priority=\"10\"/>\n"
            "<task id=\"3\" name=\"Logger\" priority=\"20\"/>\n"
            "</tasks>\n";
    text += "<trace lowCounterHz=\"" + QByteArray::number(form.lowCounterHz()) + "\" highCounterHz=\""
        + QByteArray::number(form.highCounterHz()) + "\"/>\n";
    for (const TruthEvent& event : events) {
        // The low counter is read as a signed number: its bit pattern is written.
        text += "<event type=\"" + QByteArray::number(event.type) + "\" lowCounter=\""
            + QByteArray::number(static_cast<qint32>(event.counters.low)) + "\" highCounter=\""
            + QByteArray::number(event.counters.high) + "\" param1=\"" + QByteArray::number(event.param1)
            + "\" param2=\"" + QByteArray::number(event.param2) + "\"/>\n";
    }
    text += "</traceFile>\n";
    return text;
}

std::vector<TruthRecord> TruthTrace::records() const
{
    std::vector<TruthRecord> made;
    made.reserve(events.size() + events.size() / 8);
    qint32 task = 0;
    for (int element = 0; element < static_cast<int>(events.size()); ++element) {
        const TruthEvent& event = events[element];
        // After a switch to task 2, an event of type 4 gives two records of the same element,
        // first one without sync and then one with it. Types 3 and 16 are sync but cause no such
        // switch.
        if (task != 0 && TruthEventType::switchesToTaskZeroFirst(event.type)) {
            made.push_back({element, false});
            task = 0;
        }
        made.push_back({element, TruthEventType::isSync(event.type)});
        if (event.type == TruthEventType::taskSwitch)
            task = event.param2 & 0xFF;
    }
    return made;
}

std::vector<qint64> TruthTrace::plainReadings(const std::vector<TruthRecord>& records) const
{
    std::vector<qint64> readings;
    readings.reserve(records.size());
    const qint64 period = static_cast<qint64>(form.periodTicks());
    qint64 added = 0;
    if (form.kind() == CounterForm::OneCounter) {
        quint32 lastHigh = 0;
        for (const TruthRecord& record : records) {
            // The low counter plays no part in this form, and sync records count like the others.
            // Starting from 0, the first record can never add a period, and an equal value adds
            // none.
            const quint32 high = events[record.element].counters.high;
            if (high < lastHigh)
                added += period;
            lastHigh = high;
            readings.push_back(static_cast<qint64>(high) + added);
        }
        return readings;
    }
    bool havePlain = false;
    qint64 latestPlain = 0;
    for (const TruthRecord& record : records) {
        qint64 reading = form.rawReading(events[record.element].counters) + added;
        // With a period of 100, a latest reading of 95 and a raw one of 5, this gives 105, and 100
        // stays added from then on. One period is added at most per record, however far back it
        // lies.
        if (havePlain && reading < latestPlain) {
            added += period;
            reading += period;
        }
        // A sync record may trigger the added period but does not become the mark for later ones:
        // after 95 without sync and 98 with it, a 96 is no step back.
        if (!record.sync) {
            havePlain = true;
            latestPlain = reading;
        }
        readings.push_back(reading);
    }
    return readings;
}
