#pragma once

#include "app/models/estate_info.h"
#include "app/models/estate_item.h"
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

// Turns the items, with their pictures and placed lines, into the report's PDF bytes.
using ReportRenderer = std::function<QCoro::Task<QByteArray>(models::EstateItems)>;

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
// time (pictures and PDF pages prepared into files there), renders the report, writes the
// manifest and the ZIP "packet.zip", then removes the prepared files. Stored files are read
// from disk and never changed. Placing the files and writing the ZIP run on a worker thread;
// the report renderer is called on the calling thread. Progress counts the stored files placed
// of all, then, while the ZIP is written, its bytes (of the stored files, the report and the
// manifest) written of all. The cancel is heard between files, PDF pages and ZIP chunks.
// Throws Cancelled, PacketError, or what the report, the file system or the ZIP writer throws;
// the caller removes the work folder then.
QCoro::Task<EstatePacket> buildEstatePacket(PacketRequest request, ReportRenderer renderReport, QString workFolder,
                                            ProgressRelay progress = {}, CancelToken cancel = {});

} // namespace reports::estate
