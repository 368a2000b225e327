/*
 * Follows the key bindings from config/atalhos.json to the key codes and labels in use. The first
 * tests pin the fixed tables; the storage tests check how KeyboardShortcutStorage finds the file,
 * copies it in from a legacy folder and rewrites it; the rest load it through the global notifier,
 * which turns names into keys and falls back to defaults. The notifier and the working folder
 * belong to the whole process, so init() and cleanup() reset them around each test, while the
 * files live in temporary folders.
 */
#include "app/core/keyboard/keyboard.h"
#include "app/core/keyboard/keyboard_shortcut_storage.h"
#include "app/core/state/global_notifier.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace vorda;

namespace {

// A failed QVERIFY returns only from this helper. The test is marked as failed, but its caller
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed when it goes out of scope, so the bytes are on disk before the code under
    // test reads them.
    file.write(bytes);
}

// A file that cannot be opened gives a null array, which compares equal to an empty one. Where
// that difference counts, the tests ask QFileInfo::exists as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Legacy folders and the application data folder hold the file at the same relative place.
QString atalhosUnder(const QString &folder)
{
    return folder + QStringLiteral("/config/atalhos.json");
}

} // namespace

// Tests run in the order declared here, whatever the order of the definitions below.
class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void actionsAndLabels();
    void defaultMap();
    void keyTable();

    void storageFindsFile_data();
    void storageFindsFile();
    void storageRejectsBadFiles_data();
    void storageRejectsBadFiles();
    void storageLegacyAtTargetIsSkipped();
    void storageLegacyFolderOrder_data();
    void storageLegacyFolderOrder();
    void storageWriteKeepsOtherMembers();
    void storageWriteReplacesFileWhole();
    void storageWriteDropsMembersThatAreNoText();

    void keysFromFile_data();
    void keysFromFile();
    void noFileGivesDefaults_data();
    void noFileGivesDefaults();
    void keysLabelsBeforeAndAfterSignIn();
    void badFileLeavesKeysUnchanged_data();
    void badFileLeavesKeysUnchanged();
    void legacyFileBesideWorkingFolderIsUsed();

private:
    std::unique_ptr<test::ScopedAppData> m_appData;
    std::unique_ptr<QTemporaryDir> m_legacy;
    std::unique_ptr<KeyboardShortcutStorage> m_storage;
    // The working folder on entry, put back by cleanup() because one test changes it.
    QString m_oldCurrent;
};

void TestKeyboard::init()
{
    m_appData = std::make_unique<test::ScopedAppData>();
    m_legacy = std::make_unique<QTemporaryDir>();
    // The text is copied into the function below, so the storage does not depend on the members
    // that hold the folders.
    const QString appSupport = m_appData->path() + QStringLiteral("/support");
    const QString legacy = m_legacy->path();
    // The legacy list starts with an empty path on purpose: the search has to get past it to reach
    // the real folder behind it.
    m_storage = std::make_unique<KeyboardShortcutStorage>(
        [appSupport] { return appSupport; },
        [legacy] { return QStringList{QString(), legacy}; });
    // Keys loaded by an earlier test would otherwise still be there, as the notifier is shared by
    // the whole program.
    globalNotifier().clearKeyboardKeys();
    m_oldCurrent = QDir::currentPath();
}

void TestKeyboard::cleanup()
{
    // Done here and not at the end of the test that moves it, because a failed check leaves that
    // test early.
    QDir::setCurrent(m_oldCurrent);
    globalNotifier().clearKeyboardKeys();
    // The storage goes before the folders it works on.
    m_storage.reset();
    m_legacy.reset();
    m_appData.reset();
}

void TestKeyboard::actionsAndLabels()
{
    // A new action changes this number and also needs an entry in the default map, which is
    // counted below.
    QCOMPARE(enumCount<Keyboard>(), std::size_t(25));
    QCOMPARE(keyboardLabel(Keyboard::print), QStringLiteral("Nfce-Imprimir"));
    QCOMPARE(keyboardLabel(Keyboard::directFinish), QStringLiteral("Orçamento-Finalizar e Faturar"));
    QCOMPARE(keyboardLabel(Keyboard::balanceWeigth), QStringLiteral("Balanca-Capturar Peso balança"));
    QCOMPARE(keyboardLabel(Keyboard::createNew), QStringLiteral("Geral-criar ficha/comanda"));
    // The area is the part of the label before the dash: "Geral-criar ficha/comanda" gives
    // "Geral".
    QCOMPARE(keyboardArea(Keyboard::createNew), QStringLiteral("Geral"));
    QCOMPARE(keyboardArea(Keyboard::exit), QStringLiteral("x"));
    QCOMPARE(enumText(Keyboard::reOpenInvoice), QStringLiteral("Keyboard.reOpenInvoice"));
}

void TestKeyboard::defaultMap()
{
    const auto defaults = GlobalNotifier::keyboardKeysDefault();
    // The defaults are a list and not a map, so their order is part of what is checked: first,
    // second and last entry.
    QCOMPARE(defaults.size(), 25);
    QCOMPARE(defaults.first(), std::make_pair(Keyboard::enter, QStringLiteral("enter")));
    QCOMPARE(defaults.at(1), std::make_pair(Keyboard::exit, QStringLiteral("escape")));
    QCOMPARE(defaults.last(), std::make_pair(Keyboard::pdfViewer, QStringLiteral("f3")));
    // Together with the list size, 25 distinct actions prove that each has exactly one default.
    QSet<Keyboard> seen;
    int f1 = 0;
    for (const auto &[action, name] : defaults) {
        seen.insert(action);
        QCOMPARE(name, keyboardDefaultKeyName(action));
        // The comparison adds 1 for each match. Five actions share f1, so a key alone does not say
        // which action is meant.
        f1 += name == QLatin1String("f1");
    }
    QCOMPARE(seen.size(), 25);
    QCOMPARE(f1, 5);
}

void TestKeyboard::keyTable()
{
    const auto &table = stringToLogicalKeyboardKey();
    QCOMPARE(table.size(), 33);
    QCOMPARE(table.value(QStringLiteral("f24")), int(Qt::Key_F24));
    QCOMPARE(table.value(QStringLiteral("pageDown")), int(Qt::Key_PageDown));
    // "enter" stands for the main Return key; Qt has a separate code, Key_Enter, for the one on
    // the keypad.
    QCOMPARE(table.value(QStringLiteral("enter")), int(Qt::Key_Return));
    // The lookup in the table is exact. Names such as "F7" in a file still work, as the rows of
    // keysFromFile show, so the case is dealt with before the table is asked. Lowering the text
    // would not be enough, since "pageDown" has a capital inside.
    QVERIFY(!table.contains(QStringLiteral("F1")));
}

void TestKeyboard::storageFindsFile_data()
{
    // A null array means that the file is not written at all, which differs from a file holding
    // only blanks.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("legacy");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("copied");
    QTest::newRow("no file anywhere") << QByteArray() << QByteArray() << QByteArray("{}") << false;
    QTest::newRow("target file") << QByteArray(R"({"print":"F4","exit":"F10"})") << QByteArray()
                                 << QByteArray(R"({"print":"F4","exit":"F10"})") << false;
    // A blank file counts as one without settings and not as broken JSON.
    QTest::newRow("blank target") << QByteArray(" \n\t") << QByteArray() << QByteArray("{}")
                                  << false;
    QTest::newRow("legacy copied in") << QByteArray() << QByteArray(R"({"history":"F6"})")
                                      << QByteArray(R"({"history":"F6"})") << true;
    // Once the target exists, the legacy file is neither read nor merged: F2 stays and F6 is
    // ignored.
    QTest::newRow("target wins over legacy") << QByteArray(R"({"history":"F2"})")
                                             << QByteArray(R"({"history":"F6"})")
                                             << QByteArray(R"({"history":"F2"})") << false;
}

void TestKeyboard::storageFindsFile()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, legacy);
    QFETCH(QByteArray, expected);
    QFETCH(bool, copied);
    const QString targetPath = m_storage->targetPath();
    const QString legacyPath = atalhosUnder(m_legacy->path());
    // isNull() and not isEmpty(), to keep "no file" apart from a file with nothing in it.
    if (!target.isNull())
        writeFile(targetPath, target);
    if (!legacy.isNull())
        writeFile(legacyPath, legacy);

    const records::Json map = test::waitFor(m_storage->readAll());
    // The text of the whole map is compared, so the order of the members counts too: "print" must
    // stay ahead of "exit", as in the file.
    QCOMPARE(QByteArray::fromStdString(map.dump()), expected);
    if (copied) {
        // The copy holds the same bytes as the legacy file.
        QCOMPARE(readFile(targetPath), legacy);
        QCOMPARE(readFile(legacyPath), legacy); // the legacy file stays where it was
    }
    // Reading alone must not create a file: the target exists only if the test wrote it or a
    // legacy file was copied in.
    QCOMPARE(QFileInfo::exists(targetPath), !target.isNull() || copied);
}

void TestKeyboard::storageRejectsBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("inLegacy");
    QTest::newRow("not JSON") << QByteArray("{\"print\": ") << false;
    // Valid JSON is not enough; the outermost value has to be an object.
    QTest::newRow("an array") << QByteArray("[\"F1\"]") << false;
    QTest::newRow("a text") << QByteArray("\"F1\"") << false;
    QTest::newRow("legacy not JSON") << QByteArray("atalhos") << true;
    QTest::newRow("legacy a number") << QByteArray("12") << true;
}

void TestKeyboard::storageRejectsBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, inLegacy);
    // Only one of the two places gets a file, so a bad legacy file is met with no target in the
    // way.
    const QString path = inLegacy ? atalhosUnder(m_legacy->path()) : m_storage->targetPath();
    writeFile(path, content);
    QVERIFY_THROWS_EXCEPTION(KeyboardShortcutFileError, test::waitFor(m_storage->readAll()));
    // A write has to read the file first to keep its other members, so it fails on the same
    // content. Starting over from an empty map would wipe settings that a person could still
    // repair.
    QVERIFY_THROWS_EXCEPTION(KeyboardShortcutFileError,
                             test::waitFor(m_storage->write(QStringLiteral("print"),
                                                            QStringLiteral("F4"))));
    // Nothing is copied and a broken file is not overwritten.
    QCOMPARE(QFileInfo::exists(m_storage->targetPath()), !inLegacy);
    QCOMPARE(readFile(path), content);
}

void TestKeyboard::storageLegacyAtTargetIsSkipped()
{
    // A legacy folder that is the application-support folder itself adds nothing.
    const QString appSupport = m_appData->path() + QStringLiteral("/support");
    // The "/." at the end makes the same folder a different text, so comparing the two paths as
    // plain strings would not show that they are equal.
    KeyboardShortcutStorage storage([appSupport] { return appSupport; },
                                    [appSupport] { return QStringList{appSupport + "/."}; });
    QCOMPARE(test::waitFor(storage.readAll()), records::Json::object());
    QVERIFY(!QFileInfo::exists(storage.targetPath()));
}

void TestKeyboard::storageLegacyFolderOrder_data()
{
    // As above, a null array means that the folder gets no file.
    QTest::addColumn<QByteArray>("inWorking");
    QTest::addColumn<QByteArray>("besideProgram");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("beside the program only")
        << QByteArray() << QByteArray(R"({"finishPayment":"F7"})")
        << QByteArray(R"({"finishPayment":"F7"})");
    QTest::newRow("working folder first")
        << QByteArray(R"({"print":"F4"})") << QByteArray(R"({"finishPayment":"F7"})")
        << QByteArray(R"({"print":"F4"})");
}

void TestKeyboard::storageLegacyFolderOrder()
{
    QFETCH(QByteArray, inWorking);
    QFETCH(QByteArray, besideProgram);
    QFETCH(QByteArray, expected);
    // The station looks in the working folder, then beside the program.
    QCOMPARE(KeyboardShortcutStorage::defaultLegacyFolders(),
             (QStringList{QDir::currentPath(), QCoreApplication::applicationDirPath()}));

    // Both folders are declared before the storage, whose function refers to them, so they outlive
    // it.
    QTemporaryDir working;
    QTemporaryDir program;
    const QString appSupport = m_appData->path() + QStringLiteral("/support");
    KeyboardShortcutStorage storage(
        [appSupport] { return appSupport; },
        [&] { return QStringList{working.path(), program.path()}; });
    if (!inWorking.isNull())
        writeFile(atalhosUnder(working.path()), inWorking);
    writeFile(atalhosUnder(program.path()), besideProgram);

    QCOMPARE(QByteArray::fromStdString(test::waitFor(storage.readAll()).dump()), expected);
    // In the second row both folders hold a file. The working folder comes first, so its F4 is
    // copied and the F7 beside the program is not merged in.
    QCOMPARE(readFile(storage.targetPath()), expected);
    QCOMPARE(readFile(atalhosUnder(program.path())), besideProgram);
    // From now on the copy is the file: a later change beside the program is not read.
    writeFile(atalhosUnder(program.path()), R"({"finishPayment":"F9"})");
    // The target exists since the first read, so the legacy folders are not searched again and the
    // new F9 has no effect.
    QCOMPARE(QByteArray::fromStdString(test::waitFor(storage.readAll()).dump()), expected);
}

void TestKeyboard::storageWriteKeepsOtherMembers()
{
    // The blanks in this text do not survive, since a write puts out the whole map anew in compact
    // form. What must survive is each other member and its place.
    writeFile(m_storage->targetPath(), R"({"print": "F4", "finishPayment": "F1", "exit": "F10"})");
    test::waitFor(m_storage->write(QStringLiteral("finishPayment"), QStringLiteral("F3")));
    // A changed member keeps its position in the middle.
    QCOMPARE(readFile(m_storage->targetPath()),
             QByteArray(R"({"print":"F4","finishPayment":"F3","exit":"F10"})"));
    // A name the file does not hold yet is added at the end.
    test::waitFor(m_storage->write(QStringLiteral("history"), QStringLiteral("F9")));
    QCOMPARE(readFile(m_storage->targetPath()),
             QByteArray(R"({"print":"F4","finishPayment":"F3","exit":"F10","history":"F9"})"));
}

void TestKeyboard::storageWriteReplacesFileWhole()
{
    // No file yet: the folders are made. Then a second write must replace the file
    // rather than rewrite it in place, so a reader (or a crash) never sees half a file.
    test::waitFor(m_storage->write(QStringLiteral("print"), QStringLiteral("F4")));
    const QString path = m_storage->targetPath();
    QCOMPARE(readFile(path), QByteArray(R"({"print":"F4"})"));

    // A hard link gives the old file a second name. Writing in place would change what both names
    // show; putting a new file under the target name leaves the link with the old F4.
    const QString link = m_legacy->filePath(QStringLiteral("old-atalhos.json"));
    // Hard links cannot cross file systems, so both temporary folders must be on the same one.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    test::waitFor(m_storage->write(QStringLiteral("print"), QStringLiteral("F5")));
    QCOMPARE(readFile(path), QByteArray(R"({"print":"F5"})"));
    QCOMPARE(readFile(link), QByteArray(R"({"print":"F4"})"));
    // No temporary file may stay behind next to the target.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
             QStringList{QStringLiteral("atalhos.json")});
}

void TestKeyboard::storageWriteDropsMembersThatAreNoText()
{
    // Saving any key from the editor repairs a file that a bad value made unusable.
    writeFile(m_storage->targetPath(),
              R"({"print":27,"finishPayment":"F1","exit":{"k":"F10"},"history":null,"tableJoin":"F8"})");
    // The expected messages have to be announced before the write that logs them, and the test
    // fails if one of them does not come.
    QTest::ignoreMessage(QtDebugMsg, "[KeyboardShortcutStorage]>> dropping print: its value is not a text");
    QTest::ignoreMessage(QtDebugMsg, "[KeyboardShortcutStorage]>> dropping exit: its value is not a text");
    QTest::ignoreMessage(QtDebugMsg, "[KeyboardShortcutStorage]>> dropping history: its value is not a text");
    // 27, the object and null are dropped, the two texts stay in their order, and the new key goes
    // behind them. An outermost value that is no object is refused instead, as the tests above
    // show.
    test::waitFor(m_storage->write(QStringLiteral("createNew"), QStringLiteral("F6")));
    QCOMPARE(readFile(m_storage->targetPath()),
             QByteArray(R"({"finishPayment":"F1","tableJoin":"F8","createNew":"F6"})"));
}

void TestKeyboard::keysFromFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Keyboard>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("debugLine"); // "": none
    // A null file pointer becomes a null array, meaning no file. A row without a debug line
    // expects no particular message.
    const auto row = [](const char *tag, const char *file, Keyboard action, int key,
                        const char *label, const char *debugLine = "") {
        QTest::newRow(tag) << (file ? QByteArray(file) : QByteArray()) << action << key
                           << QString::fromUtf8(label) << QString::fromUtf8(debugLine);
    };
    row("no file", nullptr, Keyboard::finishPayment, Qt::Key_F1, "F1");
    row("blank file", "  ", Keyboard::finishPayment, Qt::Key_F1, "F1");
    row("configured F7", R"({"finishPayment":"F7"})", Keyboard::finishPayment, Qt::Key_F7, "F7");
    // An action the file does not name keeps its default, here F12.
    row("others keep defaults", R"({"finishPayment":"F7"})", Keyboard::selectPayments,
        Qt::Key_F12, "F12");
    row("ESCAPE", R"({"exit":"ESCAPE"})", Keyboard::exit, Qt::Key_Escape, "ESC");
    // The key follows the file, but the label of this action is fixed: it fires on F5 and still
    // shows ENTER.
    row("enter label fixed", R"({"enter":"F5"})", Keyboard::enter, Qt::Key_F5, "ENTER");
    // Null counts as not set and gives the default without a message, unlike a number, which is
    // reported further down.
    row("null takes the default", R"({"print":null})", Keyboard::print, Qt::Key_F2, "F2");
    // Labels are cut to three letters in upper case, so pageUp and pageDown both show PAG although
    // their keys differ.
    row("pageUp found", R"({"history":"pageUp"})", Keyboard::history, Qt::Key_PageUp, "PAG");
    row("PAGEUP", R"({"history":"PAGEUP"})", Keyboard::history, Qt::Key_PageUp, "PAG");
    row("PAGEDOWN", R"({"history":"PAGEDOWN"})", Keyboard::history, Qt::Key_PageDown, "PAG");
    row("Delete", R"({"clearProducts":"Delete"})", Keyboard::clearProducts, Qt::Key_Delete,
        "DEL");
    // Blanks at the ends are removed before the lookup. A blank inside the name, as in "page up"
    // below, is not.
    row("blanks around a known name", R"({"finishPayment":" f7 "})", Keyboard::finishPayment,
        Qt::Key_F7, "F7");
    // An unknown name is skipped with a message and does not stop the members after it: print
    // still gets F9.
    row("unknown action ignored", R"({"novaAcao":"F4","print":"F9"})", Keyboard::print,
        Qt::Key_F9, "F9", "[initializeKeyboardKeys]>> ignoring unknown action novaAcao");
    // A name the key table does not hold: the label shows the key that fires, the default.
    row("name with a blank", R"({"history":"page up"})", Keyboard::history, Qt::Key_F1, "F1",
        R"([initializeKeyboardKeys]>> history: "page up" is no key; using f1)");
    row("F25", R"({"finishPayment":"F25"})", Keyboard::finishPayment, Qt::Key_F1, "F1",
        R"([initializeKeyboardKeys]>> finishPayment: "F25" is no key; using f1)");
    // An empty text is a value that names no key, so it is reported, where null is not.
    row("empty name", R"({"finishPayment":""})", Keyboard::finishPayment, Qt::Key_F1, "F1",
        R"([initializeKeyboardKeys]>> finishPayment: "" is no key; using f1)");
    // A value that is not a text gives the default and does not block the other members.
    row("number", R"({"print":"F9","exit":27})", Keyboard::exit, Qt::Key_Escape, "ESC",
        "[initializeKeyboardKeys]>> exit: the value 27 is not a text; using escape");
    row("object beside it", R"({"print":"F9","exit":{"k":1}})", Keyboard::print, Qt::Key_F9, "F9",
        R"([initializeKeyboardKeys]>> exit: the value {"k":1} is not a text; using escape)");
}

void TestKeyboard::keysFromFile()
{
    QFETCH(QByteArray, file);
    QFETCH(Keyboard, action);
    QFETCH(int, key);
    QFETCH(QString, label);
    QFETCH(QString, debugLine);
    // The notifier is not given m_storage, so the file goes under the application data path it
    // reads from.
    if (!file.isNull())
        writeFile(atalhosUnder(m_appData->appDataPath()), file);
    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, debugLine.toUtf8().constData());
    test::waitFor(globalNotifier().initializeKeyboardKeys());
    // The map is complete whatever the file holds: missing and unusable entries are filled from
    // the defaults.
    QCOMPARE(globalNotifier().keyboardKeys().size(), 25);
    QCOMPARE(globalNotifier().getKeyboardKey(action), key);
    QCOMPARE(keyboardKeyLabel(action), label);
}

void TestKeyboard::noFileGivesDefaults_data()
{
    QTest::addColumn<Keyboard>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    // The 25 rows cover each action once. They are written out by hand and not taken from the
    // default map, so a changed default shows up here instead of agreeing with itself.
    const auto row = [](const char *tag, Keyboard action, const char *name, int key,
                        const char *label) {
        QTest::newRow(tag) << action << QString::fromLatin1(name) << key
                           << QString::fromLatin1(label);
    };
    row("pdfViewer", Keyboard::pdfViewer, "f3", Qt::Key_F3, "F3");
    row("print", Keyboard::print, "f2", Qt::Key_F2, "F2");
    row("authorizeNfce", Keyboard::authorizeNfce, "f1", Qt::Key_F1, "F1");
    row("selectDiscount", Keyboard::selectDiscount, "f9", Qt::Key_F9, "F9");
    row("selectPayments", Keyboard::selectPayments, "f12", Qt::Key_F12, "F12");
    row("changeCustomer", Keyboard::changeCustomer, "f11", Qt::Key_F11, "F11");
    row("finishPayment", Keyboard::finishPayment, "f1", Qt::Key_F1, "F1");
    row("directFinish", Keyboard::directFinish, "f5", Qt::Key_F5, "F5");
    row("confirmProductsAndContinue", Keyboard::confirmProductsAndContinue, "f2", Qt::Key_F2,
        "F2");
    row("cancelInvoice", Keyboard::cancelInvoice, "f12", Qt::Key_F12, "F12");
    row("itemTransfer", Keyboard::itemTransfer, "f11", Qt::Key_F11, "F11");
    row("printing", Keyboard::printing, "f7", Qt::Key_F7, "F7");
    row("exit", Keyboard::exit, "escape", Qt::Key_Escape, "ESC");
    row("enter", Keyboard::enter, "enter", Qt::Key_Return, "ENTER");
    row("defaultPrinting", Keyboard::defaultPrinting, "f6", Qt::Key_F6, "F6");
    row("openInvoices", Keyboard::openInvoices, "f9", Qt::Key_F9, "F9");
    row("waitInvoice", Keyboard::waitInvoice, "f8", Qt::Key_F8, "F8");
    row("finishInvoice", Keyboard::finishInvoice, "f4", Qt::Key_F4, "F4");
    row("clearProducts", Keyboard::clearProducts, "f3", Qt::Key_F3, "F3");
    row("confirmProducts", Keyboard::confirmProducts, "f1", Qt::Key_F1, "F1");
    row("history", Keyboard::history, "f1", Qt::Key_F1, "F1");
    row("createNew", Keyboard::createNew, "f2", Qt::Key_F2, "F2");
    row("tableJoin", Keyboard::tableJoin, "f3", Qt::Key_F3, "F3");
    row("balanceWeigth", Keyboard::balanceWeigth, "f1", Qt::Key_F1, "F1");
    row("reOpenInvoice", Keyboard::reOpenInvoice, "f10", Qt::Key_F10, "F10");
}

void TestKeyboard::noFileGivesDefaults()
{
    QFETCH(Keyboard, action);
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(QString, label);
    test::waitFor(globalNotifier().initializeKeyboardKeys());
    // The name is kept as the table spells it, in lower case; only the label is in capitals.
    QCOMPARE(globalNotifier().getKeyboardKeyName(action), std::optional<QString>(name));
    QCOMPARE(globalNotifier().getKeyboardKey(action), key);
    QCOMPARE(keyboardKeyLabel(action), label);
    // Defaults are not written to disk. This test needs a working folder without a
    // config/atalhos.json of its own, since such a file would be copied in.
    QVERIFY(!QFileInfo::exists(atalhosUnder(m_appData->appDataPath())));
}

void TestKeyboard::keysLabelsBeforeAndAfterSignIn()
{
    // Made after init() has cleared the keys, so it counts only what happens in this test.
    QSignalSpy changed(&globalNotifier(), &GlobalNotifier::changed);
    // Without loaded keys there is no name, and the label is empty. Only enter shows a label,
    // because its text does not depend on the map.
    QCOMPARE(globalNotifier().getKeyboardKeyName(Keyboard::finishPayment), std::nullopt);
    QCOMPARE(keyboardKeyLabel(Keyboard::finishPayment), QString());
    QCOMPARE(keyboardKeyLabel(Keyboard::enter), QStringLiteral("ENTER"));
    // Before sign-in the binding is the default key.
    QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::finishPayment), int(Qt::Key_F1));
    test::waitFor(globalNotifier().initializeKeyboardKeys());
    QCOMPARE(keyboardKeyLabel(Keyboard::finishPayment), QStringLiteral("F1"));
    QCOMPARE(globalNotifier().getKeyboardKeyName(Keyboard::exit), QStringLiteral("escape"));
    // Loading the keys sends no change signal, so whoever shows a label has to ask for it again.
    QCOMPARE(changed.count(), 0);
}

void TestKeyboard::badFileLeavesKeysUnchanged_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("not JSON") << QByteArray("{");
    QTest::newRow("not an object") << QByteArray("[]");
}

void TestKeyboard::badFileLeavesKeysUnchanged()
{
    QFETCH(QByteArray, file);
    // A good load comes first, so that there are keys to lose when the second one fails.
    test::waitFor(globalNotifier().initializeKeyboardKeys());
    writeFile(atalhosUnder(m_appData->appDataPath()), file);
    QVERIFY_THROWS_EXCEPTION(KeyboardShortcutFileError,
                             test::waitFor(globalNotifier().initializeKeyboardKeys()));
    // "f2" and not an empty name shows that the old keys stay. The new map may replace them only
    // once the file has been read in full.
    QCOMPARE(globalNotifier().getKeyboardKeyName(Keyboard::print), QStringLiteral("f2"));
}

void TestKeyboard::legacyFileBesideWorkingFolderIsUsed()
{
    QTemporaryDir working;
    writeFile(atalhosUnder(working.path()), R"({"tableJoin":"F8"})");
    // The notifier looks in the current folder, so moving there puts the file in its path.
    // cleanup() moves back.
    QVERIFY(QDir::setCurrent(working.path()));
    test::waitFor(globalNotifier().initializeKeyboardKeys());
    QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::tableJoin), int(Qt::Key_F8));
    // Using a legacy file also copies it, so the next start finds it in the application data
    // folder.
    QCOMPARE(readFile(atalhosUnder(m_appData->appDataPath())), QByteArray(R"({"tableJoin":"F8"})"));
}

// Key codes come from QtCore, so the tests need no window or display.
QTEST_GUILESS_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
