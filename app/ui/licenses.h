#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace ui {

// One licence shown on the licence page: the package it covers and the text, read from the
// application's assets only when asked for.
struct LicenseEntry {
    QString package;
    QString asset; // resource path, ":/assets/…"
    // The asset's text with its line breaks; empty when it cannot be read.
    QString text() const;
};

// The licences of what the application ships, gathered from sources registered at start-up.
class LicenseRegistry {
public:
    using Source = std::function<QList<LicenseEntry>()>;
    static void addSource(Source source);
    static QList<LicenseEntry> entries();
};

// Registers the licences of the libraries the program ships, one per file of the assets'
// licence folder, named after the file.
void registerLibraryLicenses();

} // namespace ui
