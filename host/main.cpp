// vantor-preview: a small preview window that loads a preview plugin for a
// file, the way the desktop application does, and can be driven from the
// command line for checks.

#include "pluginregistry.h"
#include "previewwindow.h"
#include "settle.h"
#include "textwatch.h"
#include "versioninfo.h"

#include "contract/viewcommand.h"
#include "contract/viewerbase.h"
#include "contract/viewerplugininterface.h"
#include "quillmere_version.h"
#include "scan/displaytext.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QPalette>
#include <QPluginLoader>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// One line on the standard error. The message may quote a file name or an
// argument, which can hold anything a file name can: it is escaped as the
// viewer's lines are.
void complain(const QString& message)
{
    // The byte array is a temporary that lives until fprintf returns, so the pointer into it stays
    // valid for the call.
    std::fprintf(stderr, "vantor-preview: %s\n", patch::escapedText(message).toLocal8Bit().constData());
}

// Lets main report and leave in one statement. 2 marks a run that could not start, apart from the
// 1 of a scripted run whose file did not load.
int fail(const QString& message)
{
    complain(message);
    return 2;
}

// One line per entry: what the viewer sends quotes the patch, and a line
// feed or an escape sequence in it must not reach the terminal as such.
void printLines(const QStringList& lines)
{
    for (const QString& line : lines)
        std::fprintf(stdout, "%s\n", patch::escapedText(line).toUtf8().constData());
    // Into a pipe the standard output is buffered in blocks; the flush hands the lines over at
    // once, while the window is still open.
    std::fflush(stdout);
}

// Takes exactly two positive integers around a lower-case x and writes `out` only on success.
// "1200x800" gives 1200 by 800; "1200x" fails because its second part is empty, "1x2x3" because it
// has three parts.
bool parseSize(const QString& text, QSize* out)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW);
    const int h = parts[1].toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return false;
    *out = QSize(w, h);
    return true;
}

// Prints an empty array, still with exit code 0, when no plugin is found.
int printPlugins()
{
    QJsonArray all;
    for (const PluginInfo& p : findPlugins()) {
        // A copy, so the added "file" key does not alter the plugin's own metadata.
        QJsonObject o = p.loaderData;
        o.insert(QStringLiteral("file"), p.file);
        all.append(o);
    }
    std::fprintf(stdout, "%s\n", QJsonDocument(all).toJson(QJsonDocument::Indented).constData());
    return 0;
}

// Lists the host first, then the plugins in search order; a "?" stands for a field that a
// library's version record lacks.
int printVersion()
{
    std::fprintf(stdout, "vantor-preview %s\n", QUILLMERE_PRODUCT_VERSION);
    for (const PluginInfo& p : findPlugins()) {
        const auto record = readVersionRecord(p.file);
        std::fprintf(stdout, "%s %s (product version %s) %s\n", p.name.toUtf8().constData(),
                     record.value(QStringLiteral("FileVersion"), QStringLiteral("?")).toUtf8().constData(),
                     record.value(QStringLiteral("ProductVersion"), QStringLiteral("?")).toUtf8().constData(),
                     p.file.toUtf8().constData());
    }
    return 0;
}

// Sends one key sequence in portable text ("J", "Ctrl+C", "Space") as press
// and release events, through the shortcut machinery, to the focus widget;
// "text:WORD" types the characters of WORD there, one after the other.
bool sendKeys(QWidget* window, const QString& text)
{
    // The prefix has five characters, so a bare "text:" with no word after it is not typed but
    // goes on to the key parser.
    if (text.startsWith(QLatin1String("text:")) && text.size() > 5) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClicks(target && target->window() == window ? target : window, text.mid(5));
        return true;
    }
    const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Text that is no key sequence comes out empty or as Key_unknown; the caller then names it and
    // goes on with the next one.
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown)
        return false;
    // A sequence may hold several chords: "Ctrl+K,Ctrl+C" has two. The focus is looked up afresh
    // for each, since the chord before may have moved it.
    for (int i = 0; i < seq.count(); ++i) {
        QWidget* target = QApplication::focusWidget();
        // When the application focus is nowhere or in another window, the key goes to the widget
        // this window remembers as its focus, and failing that to the window itself.
        if (!target || target->window() != window)
            target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, seq[i].key(), seq[i].keyboardModifiers());
    }
    return true;
}

}  // namespace

// Checks the arguments, the file and the plugin before it makes a window, so that a bad call ends
// with a message and 2. Then it opens the viewer, runs the scripted steps (load, --info, --keys)
// in that order, and either enters the event loop or writes the closing output and quits.
int main(int argc, char** argv)
{
    // Has to exist before the plugin search, which asks for the application's folder, and before
    // any widget.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantor-preview"));
    QApplication::setOrganizationName(QStringLiteral("Vantor"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_PRODUCT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Preview a file with the plugin that handles its extension."));
    parser.addHelpOption();
    QCommandLineOption themeOpt(QStringLiteral("theme"), QStringLiteral("light or dark."), QStringLiteral("theme"), QStringLiteral("light"));
    QCommandLineOption scaleOpt(QStringLiteral("scale"), QStringLiteral("UI zoom factor."), QStringLiteral("factor"), QStringLiteral("1"));
    QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("WxH"));
    QCommandLineOption pluginsOpt(QStringLiteral("plugins"), QStringLiteral("List the plugins found as JSON and exit."));
    QCommandLineOption logOpt(QStringLiteral("log"), QStringLiteral("Print every command the viewer sends."));
    QCommandLineOption infoOpt(QStringLiteral("info"), QStringLiteral("Ask the viewer for its information lines once loaded."));
    QCommandLineOption keysOpt(QStringLiteral("keys"), QStringLiteral("Key sequences to send once loaded, separated by blanks."), QStringLiteral("keys"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the window at the end."), QStringLiteral("file.png"));
    QCommandLineOption clipOpt(QStringLiteral("print-clipboard"), QStringLiteral("Print the clipboard's text at the end."));
    QCommandLineOption exitOpt(QStringLiteral("exit"), QStringLiteral("Quit at the end."));
    QCommandLineOption timingOpt(QStringLiteral("timing"), QStringLiteral("Print load and paint times and the longest GUI stall."));
    QCommandLineOption watchOpt(QStringLiteral("watch-text"), QStringLiteral("With --timing, report when the text of the widget of this object name was painted after each key."), QStringLiteral("name"));
    QCommandLineOption versionOpt(QStringLiteral("version"), QStringLiteral("Print the versions and exit."));
    parser.addOptions({themeOpt, scaleOpt, sizeOpt, pluginsOpt, logOpt, infoOpt, keysOpt, shotOpt, clipOpt, exitOpt, timingOpt, watchOpt, versionOpt});
    // parse() returns on errors, where process() would print and exit by itself; so errors go
    // through fail(), and --help has to be answered by hand below.
    if (!parser.parse(QApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fprintf(stdout, "%s", parser.helpText().toUtf8().constData());
        return 0;
    }
    // Answered before the file argument is checked, as neither --version nor --plugins needs one.
    if (parser.isSet(versionOpt))
        return printVersion();
    if (parser.isSet(pluginsOpt))
        return printPlugins();

    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(QStringLiteral("usage: vantor-preview [options] FILE (see --help)"));
    const QString theme = parser.value(themeOpt);
    if (theme != QLatin1String("light") && theme != QLatin1String("dark"))
        return fail(QStringLiteral("--theme takes light or dark"));
    bool scaleOk = false;
    const double scale = parser.value(scaleOpt).toDouble(&scaleOk);
    if (!scaleOk || scale <= 0)
        return fail(QStringLiteral("--scale takes a positive number"));
    // Stays invalid unless --size is given, and the context below then gets no target size.
    QSize targetSize;
    if (parser.isSet(sizeOpt) && !parseSize(parser.value(sizeOpt), &targetSize))
        return fail(QStringLiteral("--size takes WIDTHxHEIGHT, for example 1200x800"));

    const QFileInfo file(files.first());
    // Comes before the other two tests: a missing file is not readable either and would get the
    // wrong message.
    if (!file.exists())
        return fail(QStringLiteral("no such file: %1").arg(files.first()));
    if (file.isDir())
        return fail(QStringLiteral("is a directory: %1").arg(files.first()));
    if (!file.isReadable())
        return fail(QStringLiteral("cannot read: %1").arg(files.first()));
    // The pointer from pluginForFile points into this list, so the list must stay alive and
    // unchanged as long as `plugin` is used.
    const QList<PluginInfo> plugins = findPlugins();
    const PluginInfo* plugin = pluginForFile(plugins, file.absoluteFilePath());
    if (!plugin)
        return fail(QStringLiteral("no preview plugin for .%1 files").arg(file.suffix()));

    QPluginLoader loader(plugin->file);
    // instance() is what loads the library. The cast gives null both when that fails and when the
    // plugin's object does not offer the interface.
    auto* factory = qobject_cast<ViewerPluginInterface*>(loader.instance());
    if (!factory)
        return fail(QStringLiteral("cannot load %1: %2").arg(plugin->file, loader.errorString()));

    const bool log = parser.isSet(logOpt);
    // The options that print or save something at the end imply --exit. --keys alone does not: the
    // window stays open after the last key.
    const bool exitAtEnd = parser.isSet(exitOpt) || parser.isSet(timingOpt) || parser.isSet(shotOpt) || parser.isSet(clipOpt) || parser.isSet(infoOpt);

    ViewerContext context;
    context.path = file.absoluteFilePath();
    context.theme = theme == QLatin1String("dark") ? 1 : 0;
    context.scale = scale;
    if (targetSize.isValid())
        context.properties.insert(QStringLiteral("size_target_viewer"), targetSize);
    context.properties.insert(QStringLiteral("size_max_viewer"), QSize(3840, 2160));

    if (context.theme == 1) {
        // The host's own chrome follows its theme; the viewer paints itself.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
        dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x2A));
        dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
        QApplication::setPalette(dark);
    }
    auto* window = new PreviewWindow;
    // Closing the window must only hide it, since its load state is read and it is deleted by hand
    // after the event loop.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (log) {
        // Set before the viewer is opened, so that commands sent during the load are caught too.
        window->setCommandLog(printLines);
    } else if (parser.isSet(infoOpt)) {
        // --info prints the information lines even without --log.
        window->setCommandLog([](const QStringList& lines) {
            if (!lines.isEmpty() && lines.first() == QLatin1String("InfoList"))
                printLines(lines);
        });
    }
    // The window and the text watch hold lambdas that refer to this object. It outlives both: the
    // window is deleted by hand, and the watch, declared later, is destroyed first.
    Settler settler;
    window->setWindowTitle(QStringLiteral("%1 — Vantor preview").arg(file.fileName()));
    // The zoom is applied on top of the toolkit's own high-DPI scaling; the
    // device pixel ratio is never passed on (sizes would be scaled twice).
    ViewerBase* viewer = factory->createViewer(nullptr);
    // The window has no parent to delete it, so this early way out does so itself.
    if (!viewer) {
        delete window;
        return fail(QStringLiteral("the plugin made no viewer"));
    }
    window->show();
    // Taken after the window is shown and the viewer made, so the load time covers neither.
    const qint64 loadStart = settler.now();
    // Gives the window the same clock as loadStart, without which loadedAt() - loadStart would
    // mean nothing.
    window->setClock([&settler] { return settler.now(); });
    window->openViewer(viewer, context);

    const bool timing = parser.isSet(timingOpt);
    std::unique_ptr<TextWatch> watch;
    // Stays null without --timing, which leaves --watch-text on its own without effect.
    if (timing && parser.isSet(watchOpt))
        watch = std::make_unique<TextWatch>(parser.value(watchOpt), [&settler] { return settler.now(); });
    // Painted time runs from `start` to the last activity the settler saw: a start at 100 and a
    // last activity at 340 print 240. The stall is printed as the settler gives it.
    const auto report = [&](const QString& what, qint64 start) {
        if (!timing)
            return;
        std::fprintf(stdout, "Timing %s painted-ms %lld longest-stall-ms %lld\n", what.toUtf8().constData(),
                     static_cast<long long>(settler.lastActivity() - start),
                     static_cast<long long>(settler.longestStall()));
        std::fflush(stdout);
    };
    // A scripted step that does not settle is named, so a slow run says why.
    const auto settle = [&settler](const QString& what, const std::function<bool()>& ready) {
        // A step that does not settle is only reported; the run goes on and its exit code is not
        // touched.
        if (!settler.waitUntilSettled(ready))
            complain(QStringLiteral("the window did not settle ") + what);
    };
    int rc = 0;
    if (exitAtEnd || parser.isSet(keysOpt) || parser.isSet(infoOpt) || timing) {
        // Any state but 0 ends the wait, not just Loaded; whether the load succeeded is judged at
        // the very end.
        settle(QStringLiteral("after the load"), [window] { return window->loadState() != 0; });
        if (timing) {
            std::fprintf(stdout, "Timing load loaded-ms %lld\n", static_cast<long long>(window->loadedAt() - loadStart));
            report(QStringLiteral("load"), loadStart);
        }
        if (parser.isSet(infoOpt)) {
            window->requestInfo();
            // There is no state to wait for here, so the condition always holds and only the
            // settling counts.
            settle(QStringLiteral("after --info"), [] { return true; });
        }
        if (parser.isSet(keysOpt)) {
            // Blanks part the steps, so a "text:" word cannot contain one. "J text:foo Ctrl+C"
            // makes three steps, each settled and timed by itself.
            const QStringList keys = parser.value(keysOpt).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& k : keys) {
                const qint64 start = settler.now();
                // Armed before the key is sent and with the same start, so that a repaint made
                // while the key is handled is not missed.
                if (watch)
                    watch->arm(start);
                // Even when nothing was sent the step is settled and reported, so the output has
                // one timing line for each key.
                if (!sendKeys(window, k))
                    complain(QStringLiteral("cannot parse key sequence: ") + k);
                settle(QStringLiteral("after the key %1").arg(k), [] { return true; });
                report(QStringLiteral("key %1").arg(k), start);
                if (watch) {
                    std::fprintf(stdout, "Timing text %s first-ms %lld last-ms %lld changes %d: %s\n",
                                 parser.value(watchOpt).toUtf8().constData(), static_cast<long long>(watch->firstMs()),
                                 static_cast<long long>(watch->lastMs()), watch->changes(),
                                 patch::escapedText(watch->text()).toUtf8().constData());
                    std::fflush(stdout);
                }
            }
        }
    }
    if (!exitAtEnd) {
        // Runs until the last window is closed or the application quits.
        rc = app.exec();
    } else {
        if (parser.isSet(shotOpt)) {
            const QString out = parser.value(shotOpt);
            // grab() renders the widget itself rather than copying the screen, so windows lying
            // over it do not show. The format is PNG whatever the file's extension, and a failed
            // save is reported without changing the exit code.
            if (!window->grab().save(out, "PNG"))
                complain(QStringLiteral("cannot write ") + out);
        }
        // Comes after the keys, so text copied by a scripted Ctrl+C is what gets printed.
        if (parser.isSet(clipOpt)) {
            std::fprintf(stdout, "%s\n", QGuiApplication::clipboard()->text().toUtf8().constData());
            std::fflush(stdout);
        }
    }
    // Read before the window that holds it is deleted.
    const int state = window->loadState();
    delete window;
    // An interactive run returns the event loop's code even if the load failed; only a scripted
    // run turns the load state into its exit code.
    if (!exitAtEnd)
        return rc;
    return state == Loaded ? 0 : 1;
}
