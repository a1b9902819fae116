#pragma once

#include "app/models/estate_info.h"
#include "app/models/estate_item.h"
#include "app/reports/estate/estate_report.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"
#include "app/util/user_error.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace reports::estate {

// What the packet is built from.
struct PacketRequest {
    QString dateStamp;     // the local date as YYYY-MM-DD
    QDateTime generatedAt; // the local time of building
    models::EstateInfo info;
    models::EstateItems items; // the picked items, their stored files still on disk
};

// The finished packet: the ZIP file in the work folder and the files that could not be shown.
struct EstatePacket {
    QString path;
    QStringList problems;
};

// Writes the report of the items, with their pictures and placed lines, to a new file at path,
// handing its pages written of all to pages as it goes when its writer counts them.
using ReportWriter = std::function<QCoro::Task<>(models::EstateItems items, QString path, ProgressCallback pages)>;

// The estate report's writer: the report of the input with the items given written to the file
// page by page on a worker thread (see writeEstateReport), its pages painted of all handed on as
// they go; the cancel is heard between the report's pages.
ReportWriter estateReportWriter(std::shared_ptr<const layout::PdfFonts> fonts, EstateReportInput input,
                                CancelToken cancel = {});

// The packet's steps, each reporting its own progress: the stored files placed of all, the
// report's pages written of all (as its writer counts them), then the ZIP's entries and their
// bytes written of all.
struct PacketProgress {
    ProgressRelay placing;
    ProgressRelay report;
    ProgressRelay zip;
};

inline const QString kUnsafePacketPath = QStringLiteral("Refusing an unsafe packet path.");
inline const QString kPacketNotWritten = QStringLiteral("The estate packet could not be written.");

// A failure of the build meant for the user's eyes, such as an unsafe entry path.
class PacketError : public UserError {
public:
    using UserError::UserError;
};

// The name of the report inside the packet.
QString packetReportName(const QString& dateStamp);

// Builds the packet in workFolder (a PacketWorkspace's folder): places each stored file one at a
// time (pictures and PDF pages prepared into files there) and writes the manifest, has the
// report written to its file there, writes the ZIP "packet.zip" from those files, then removes
// the prepared files. Stored files are read from disk and never changed, and no file of the
// packet is held in memory whole: the ZIP is assembled from the files on disk. The items are
// moved along from step to step rather than copied. Placing the files and writing the ZIP run
// on a worker thread; the report writer is called on the calling thread. The cancel is heard
// between files, PDF pages and ZIP chunks (and by the report writer as it was given it); what
// each step held is given back to the system when the build ends, however it ends.
// Throws Cancelled, PacketError, or what the report, the file system or the ZIP writer throws;
// the caller removes the work folder then.
QCoro::Task<EstatePacket> buildEstatePacket(PacketRequest request, ReportWriter writeReport, QString workFolder,
                                            PacketProgress progress = {}, CancelToken cancel = {});

} // namespace reports::estate
