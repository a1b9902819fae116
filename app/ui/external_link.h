#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace ui {

// Opens url outside the application (normally in the web browser), with the idle lock held
// off meanwhile; when no program takes it, a snack message says so.
QCoro::Task<> openExternalLink(QWidget* context, QString url);

// The link opener in use; replaced in tests. Answers whether a program took the address.
using LinkOpener = std::function<bool(const QUrl&)>;
void setLinkOpener(LinkOpener opener);
// Hands the address to the link opener in use; whether a program took it.
bool openWithSystem(const QUrl& address);

} // namespace ui
