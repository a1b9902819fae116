#pragma once

#include "app/reports/estate/packet_workspace.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>

namespace ui {

// What a finished estate packet holds, with "Save packet" and "Share packet". The packet is a
// file in its private work folder, which goes with this page.
class EstatePacketScreen : public Page {
    Q_OBJECT
public:
    static inline const QString savedSentence = QStringLiteral("Estate packet saved");
    static inline const QString notSavedSentence =
        QStringLiteral("The packet was not saved. Nothing in your collection was changed.");
    static inline const QString notSharedSentence =
        QStringLiteral("The packet was not shared. Nothing in your collection was changed.");

    EstatePacketScreen(std::shared_ptr<reports::estate::PacketWorkspace> workspace, QString packetPath, QString fileName,
                       QStringList problems, QWidget* parent = nullptr);

    const QString& fileName() const { return fileName_; }
    const QString& packetPath() const { return packetPath_; }

    QCoro::Task<> save();
    // No host of this build has a share sheet: sharing saves through the save dialog, and, as a
    // share's outcome is never reported, says nothing when it has.
    QCoro::Task<> share();

private:
    QCoro::Task<> saveWith(QString failureSentence, bool sayWhenSaved);

    std::shared_ptr<reports::estate::PacketWorkspace> workspace_;
    QString packetPath_;
    QString fileName_;
};

} // namespace ui
