/*
 * Drives the home tile editor through its widgets and checks what reaches the stored layout, what
 * the editor shows and which picture files stay on disk. A test opens the editor on a tile by key
 * press, clicks named controls, then polls the stored layout, since a change may be written after
 * the click returns. The picture tests add a folder to pick from and a driven file dialog, and
 * also watch the photo folder. Picture files outlive their use during editing and go only in the
 * sweep after "home-done", so those tests wait for the grid's picturesSwept signal before looking
 * at the folder.
 */
#include "ui/screens/home/home_grid_edit_fixture.h"

#include "app/data/photo_repository.h"
#include "app/media/photo_privacy.h"
#include "app/ui/screens/home/tile_pictures.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/picture_bytes.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

using models::HomeLayout;
using models::HomeSection;

class TileEditorTest : public HomeGridEditFixture {
protected:
    // Edit mode with the editor of the tile open.
    void openEditor(const QString& id)
    {
        // Edit mode has to come first, because the Return key is what opens the editor on a tile
        // here. A failed ASSERT leaves only this helper, not the test that called it.
        startEditing();
        QTest::keyClick(tile(id), Qt::Key_Return);
        ASSERT_NE(editor(), nullptr);
        ASSERT_EQ(editor()->section().id, id);
    }
    std::optional<HomeSection> storedSection(const QString& id) const
    {
        // The section pointer points into this local layout, so the section is copied into the
        // optional before the layout goes away.
        const HomeLayout stored = storedLayout();
        const HomeSection* section = sectionOf(stored, id);
        return section ? std::optional<HomeSection>(*section) : std::nullopt;
    }
    // Waits until the stored section passes the check. A section that is absent counts as not
    // passing, so this cannot be used to wait for a removal.
    bool storedSectionBecomes(const QString& id, const std::function<bool(const HomeSection&)>& check) const
    {
        return storedBecomes([&](const HomeLayout& stored) {
            const HomeSection* section = sectionOf(stored, id);
            return section && check(*section);
        });
    }
    QString photoFolder() const { return state.photos()->folder(); }
};

TEST_F(TileEditorTest, sizeKindTypeAndLabelAreStoredAsChosen)
{
    openEditor(QStringLiteral("firearm"));
    clickNamed(QStringLiteral("tile-size-2"));
    EXPECT_TRUE(storedSectionBecomes("firearm", [](const HomeSection& s) { return s.width == 2 && s.col == 0; }));

    // The type is taken from the model's own options, so the chip name and the expected value
    // follow the list if it changes.
    const QString pistol = models::typeFieldOf(models::firearmKind())->options.first();
    clickNamed(QStringLiteral("tile-type-") + pistol);
    EXPECT_TRUE(storedSectionBecomes("firearm", [&](const HomeSection& s) { return s.type == pistol; }));

    // Another kind clears the type; the suppressor has no type choices.
    clickNamed(QStringLiteral("tile-kind-suppressor"));
    EXPECT_TRUE(storedSectionBecomes("firearm", [](const HomeSection& s) { return s.kindId == "suppressor" && !s.type; }));
    // Pending events are handled before the lookup, so the editor can finish replacing its chips
    // before their absence is checked.
    QApplication::processEvents();
    EXPECT_EQ(find<QWidget>("tile-type-any"), nullptr);
    EXPECT_EQ(editor()->section().kindId, QStringLiteral("suppressor"));

    // Going from a kind without types to one with them must bring the type chips back, or the next
    // click finds nothing to press.
    clickNamed(QStringLiteral("tile-kind-bow"));
    const QString compound = models::typeFieldOf(models::bowKind())->options.first();
    clickNamed(QStringLiteral("tile-type-") + compound);
    EXPECT_TRUE(storedSectionBecomes("firearm", [&](const HomeSection& s) { return s.kindId == "bow" && s.type == compound; }));
    clickNamed(QStringLiteral("tile-type-any"));
    EXPECT_TRUE(storedSectionBecomes("firearm", [](const HomeSection& s) { return !s.type; }));

    // A label of blanks stores none; one with spaces around it is kept as typed, shown trimmed.
    auto* label = find<QLineEdit>("tile-label");
    label->setFocus();
    QTest::keyClicks(label, QStringLiteral("  "));
    EXPECT_TRUE(storedSectionBecomes("firearm", [](const HomeSection& s) { return !s.label; }));
    // These keys are added to the two blanks already in the field, so the stored text is "  Safe "
    // while the title is "Safe".
    QTest::keyClicks(label, QStringLiteral("Safe "));
    EXPECT_TRUE(storedSectionBecomes("firearm", [](const HomeSection& s) { return s.label == QStringLiteral("  Safe "); }));
    EXPECT_EQ(editor()->section().title(), QStringLiteral("Safe"));
    // The copy's label is set to an empty optional, so its title is the one the tile would have
    // without a label. The placeholder must show that same text.
    EXPECT_EQ(label->placeholderText(), editor()->section().copyWith({.label = [] { return std::optional<QString>(); }}).title());
}

TEST_F(TileEditorTest, caliberChoicesComeFromTheItemsAndAForeignCaliberComesFirst)
{
    // Three items give two choices: " .45 ACP " is trimmed, and "9mm" and "9MM" merge under the
    // first spelling.
    for (const char* caliber : {"9mm", " .45 ACP ", "9MM"})
        save(models::firearmKind(), {{"make", "Glock"}, {"model", "19"}, {"caliber", QString::fromUtf8(caliber)}});
    HomeLayout layout = HomeLayout::standard();
    // No saved item has this caliber, so its chip can come only from the tile's own setting.
    layout.sections[0].caliber = QStringLiteral("6.5 Creedmoor");
    await(models::saveHomeLayout(state.db(), layout));
    // The grid must show the saved layout before editing starts, or the editor could open on a
    // tile without the foreign caliber.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->layout() == layout; }, 5000));
    clickNamed(QStringLiteral("edit-home"));
    QTest::keyClick(tile(QStringLiteral("firearm")), Qt::Key_Return);
    ASSERT_NE(editor(), nullptr);
    // The calibers arrive after the editor opens, so the list is waited for before its content is
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor()->calibers().isEmpty(); }, 5000));
    EXPECT_EQ(editor()->calibers().value("firearm"), (QStringList{".45 ACP", "9mm"}));
    auto chip = [&](const char* name) { return find<QAbstractButton>(QStringLiteral("tile-caliber-") + QString::fromUtf8(name)); };
    ASSERT_NE(chip("6.5 Creedmoor"), nullptr);
    EXPECT_TRUE(chip("6.5 Creedmoor")->isChecked());
    EXPECT_FALSE(chip("any")->isChecked());
    clickNamed(QStringLiteral("tile-caliber-9mm"));
    EXPECT_TRUE(storedSectionBecomes("firearm", [](const HomeSection& s) { return s.caliber == QStringLiteral("9mm"); }));
    // The count ignores case: the "9mm" and "9MM" items match and the .45 one does not, which
    // makes 2.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid()->countOf(QStringLiteral("firearm")) == 2; }, 5000));
}

TEST_F(TileEditorTest, movingAndRemovingFromTheEditor)
{
    openEditor(QStringLiteral("firearm"));
    // The firearm tile starts first in the order, so it cannot move earlier until it has moved to
    // index 1.
    EXPECT_FALSE(find<QWidget>("tile-move-earlier")->isEnabled());
    clickNamed(QStringLiteral("tile-move-later"));
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) { return order(stored).indexOf("firearm") == 1; }));
    EXPECT_TRUE(find<QWidget>("tile-move-earlier")->isEnabled());
    clickNamed(QStringLiteral("tile-remove"));
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) { return !sectionOf(stored, "firearm"); }));
    // With its tile gone the editor has nothing to edit and must be closed too.
    EXPECT_EQ(editor(), nullptr);
}

class TilePictureTest : public TileEditorTest {
protected:
    QStringList tileFiles() const
    {
        // QDir::System is needed to list links whose target is missing, which QDir::Files alone
        // leaves out.
        return QDir(photoFolder()).entryList({QStringLiteral("tile-*")}, QDir::Files | QDir::System, QDir::Name);
    }
    // Returns once the dialog has been given the file, not when the picture is stored, so callers
    // wait for the result themselves. It uses EXPECT with an early return because ASSERT does not
    // compile in a function that returns a value.
    QString pickThrough(const QString& name)
    {
        clickNamed(QStringLiteral("tile-picture"));
        EXPECT_TRUE(QTest::qWaitFor([] { return dialog_driver::shownDialog() != nullptr; }, 5000));
        QFileDialog* dialog = dialog_driver::shownDialog();
        if (!dialog)
            return {};
        dialog_driver::choose(dialog, picked.dir.path(), name);
        return name;
    }

    TempDir picked;
    dialog_driver::LinuxPickerInPlace picker;
};

TEST_F(TilePictureTest, aPickedPictureIsStoredPrivatelyUnderANewTileName)
{
    file_contents::put(picked.path("front.png"), picture_bytes::encoded(picture_bytes::twoColourImage(), "PNG"));
    file_contents::put(picked.path("back.jpg"), picture_bytes::encoded(picture_bytes::twoColourImage(), "JPEG"));
    openEditor(QStringLiteral("firearm"));
    for (const char* name : {"front.png", "back.jpg"}) {
        // The earlier name is remembered so that the second round cannot pass on the picture
        // stored by the first.
        const std::optional<QString> before = editor()->section().image;
        pickThrough(QString::fromUtf8(name));
        ASSERT_TRUE(storedSectionBecomes("firearm", [&](const HomeSection& s) { return s.image && s.image != before; })) << name;
        const QString stored = *storedSection("firearm")->image;
        EXPECT_TRUE(ui::isTilePictureName(stored)) << stored.toStdString();
        // The last four characters are the extension: "front.png" gives ".png" and "back.jpg"
        // gives ".jpg", so the format's ending must survive the renaming.
        EXPECT_TRUE(stored.endsWith(QString::fromUtf8(name).right(4))) << stored.toStdString();
        const QFile file(QDir(photoFolder()).filePath(stored));
        EXPECT_TRUE(file.exists());
        // Masks out the owner's bits and expects nothing left, so group and others can neither
        // read nor write the file.
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
    EXPECT_EQ(find<QAbstractButton>("tile-picture")->text(), QStringLiteral("Change photo"));
    // The tile shows the picture; Remove photo only drops the name until "Save changes".
    EXPECT_EQ(tileFiles().size(), 2);
    clickNamed(QStringLiteral("tile-picture-remove"));
    EXPECT_TRUE(storedSectionBecomes("firearm", [](const HomeSection& s) { return !s.image; }));
    EXPECT_EQ(tileFiles().size(), 2);
    // The spy is set up before the click because it records only signals emitted after it exists.
    QSignalSpy swept(grid(), &ui::HomeGrid::picturesSwept);
    clickNamed(QStringLiteral("home-done"));
    // The sweep may already have finished while the click's events were handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !swept.isEmpty(); }, 5000));
    EXPECT_TRUE(tileFiles().isEmpty()) << tileFiles().join(u' ').toStdString();
}

TEST_F(TilePictureTest, aPictureThatCannotBeCleanedIsRefusedWithItsSentence)
{
    // A JPEG whose segment runs past its end.
    QByteArray broken = picture_bytes::encoded(picture_bytes::twoColourImage(), "JPEG").left(40);
    file_contents::put(picked.path("broken.jpg"), broken);
    openEditor(QStringLiteral("firearm"));
    pickThrough(QStringLiteral("broken.jpg"));
    // The message marks the end of the attempt. Checking for a missing image or file before it
    // would pass even if the picture were stored later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks->hasMessage(); }, 5000));
    EXPECT_EQ(snacks->message(), media::kCameraDetailsSentence);
    EXPECT_FALSE(editor()->section().image.has_value());
    EXPECT_TRUE(tileFiles().isEmpty());
}

TEST_F(TilePictureTest, theSweepKeepsUsedPicturesAndNeverTouchesOtherFilesOrLinks)
{
    QDir folder(photoFolder());
    // A QDir object does not create its folder, so the folder is made before files are put in it.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString used = ui::newTilePictureName(QStringLiteral(".jpg"));
    const QString unused = ui::newTilePictureName(QStringLiteral(".png"));
    // This name and the next are valid tile names that no layout uses, but they go to a link and a
    // folder, so only the kind of entry can save them.
    const QString link = ui::newTilePictureName(QStringLiteral(".jpg"));
    const QString inFolderName = ui::newTilePictureName(QStringLiteral(".jpg"));
    const QString itemPhoto = data::newId() + QStringLiteral(".jpg");
    const QString upperCase = QStringLiteral("tile-") + data::newId().toUpper() + QStringLiteral(".jpg");
    for (const QString& name : {used, unused, itemPhoto, upperCase, QStringLiteral("tile-notes.txt"), QStringLiteral("tile-.jpg")})
        file_contents::put(folder.filePath(name), "x");
    file_contents::put(picked.path("outside.jpg"), "outside");
    ASSERT_TRUE(QFile::link(picked.path("outside.jpg"), folder.filePath(link)));
    ASSERT_TRUE(folder.mkdir(inFolderName));
    // The inner file shares its name with the unused picture, so a sweep that went into folders
    // would delete it as well.
    file_contents::put(folder.filePath(inFolderName + QStringLiteral("/") + unused), "inner");

    HomeLayout layout = HomeLayout::standard();
    // Only this one name is in use; the other files must survive because of their name or kind.
    layout.sections[1].image = used;
    await(models::saveHomeLayout(state.db(), layout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->layout() == layout; }, 5000));
    clickNamed(QStringLiteral("edit-home"));
    QSignalSpy swept(grid(), &ui::HomeGrid::picturesSwept);
    clickNamed(QStringLiteral("home-done"));
    // The sweep may already have finished while the click's events were handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !swept.isEmpty(); }, 5000));

    EXPECT_FALSE(folder.exists(unused));
    // QFileInfo::exists follows a link to its target, so isSymLink is asked too and a link counts
    // as kept by itself.
    for (const QString& kept : {used, itemPhoto, link, inFolderName, upperCase, QStringLiteral("tile-notes.txt"), QStringLiteral("tile-.jpg")})
        EXPECT_TRUE(QFileInfo(folder.filePath(kept)).exists() || QFileInfo(folder.filePath(kept)).isSymLink()) << kept.toStdString();
    // Deleting through the link would remove this target, which lies outside the photo folder.
    EXPECT_TRUE(QFile::exists(picked.path("outside.jpg")));
    EXPECT_TRUE(QFile::exists(folder.filePath(inFolderName + QStringLiteral("/") + unused)));
}

TEST_F(TilePictureTest, aPictureTheStoredLayoutStillNamesSurvivesAFailedWrite)
{
    QDir folder(photoFolder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString name = ui::newTilePictureName(QStringLiteral(".png"));
    file_contents::put(folder.filePath(name), "x");
    HomeLayout layout = HomeLayout::standard();
    layout.sections[0].image = name;
    await(models::saveHomeLayout(state.db(), layout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->layout() == layout; }, 5000));
    clickNamed(QStringLiteral("edit-home"));
    QTest::keyClick(tile(QStringLiteral("firearm")), Qt::Key_Return);
    ASSERT_NE(editor(), nullptr);
    // The trigger refuses updates but not inserts, and it is added after the layout has been
    // stored. Added earlier, it could block the setup itself.
    await(state.db()->run([](data::Connection& connection) {
        connection.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    // "Remove photo" and at once "Save changes": the shown layout no longer names the picture,
    // but its write fails, so the stored one still does.
    QSignalSpy swept(grid(), &ui::HomeGrid::picturesSwept);
    // Both buttons are clicked directly, one straight after the other, with no wait for the first
    // write to settle.
    find<QAbstractButton>("tile-picture-remove")->click();
    find<QAbstractButton>("home-done")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !swept.isEmpty(); }, 5000));
    // The sweep has run by now, so the file survives only if the stored layout was consulted and
    // not just the shown one.
    EXPECT_TRUE(folder.exists(name));
}

} // namespace
