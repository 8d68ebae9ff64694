// Showing and scrolling a long file in the diff list: the time to hand a
// file of many rows to the list and paint it, to scroll through it, to
// resize the window, and the first content-width measurement.
//
// ui_difflist [--rows N] [--cjk] [--words N] [--wrap] [--batched N] [--split] [--styles]
// (--words: each line goes on with N words of prose, so that it wraps;
// --styles: every row's sides carry syntax spans, a span every few units,
// handed over once the file is shown, as colours arrive after the rows)
// Prints one line per measure: name, milliseconds.

#include "diffview/difflistview.h"
#include "diffview/diffrowdelegate.h"
#include "diffview/diffrowmodel.h"
#include "diffview/syntaxcolours.h"
#include "materialize/rowstyles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

using namespace patch;
using namespace patch::ui;

namespace {

// Hunks of 24 rows: context, removals, additions, context.
FileRows makeFile(int rows, bool cjk, int words)
{
    FileRows file;
    const QString wide = QString::fromUtf8("数据处理模块的说明文字");
    QString prose;
    for (int w = 0; w < words; ++w)
        prose += QStringLiteral(" word%1").arg(w % 13, 0, 10);
    int oldLine = 1;
    int newLine = 1;
    while (file.rows.size() < rows) {
        DiffHunk hunk;
        hunk.firstRow = static_cast<int>(file.rows.size());
        hunk.headerText = QStringLiteral("@@ -%1,20 +%2,20 @@ static int compute(int value)").arg(oldLine).arg(newLine);
        for (int i = 0; i < 24 && file.rows.size() < rows; ++i) {
            DiffRow row;
            row.kind = i < 8 || i >= 16 ? DiffRowKind::Context : i < 12 ? DiffRowKind::Removed : DiffRowKind::Added;
            row.oldLine = row.kind == DiffRowKind::Added ? 0 : oldLine++;
            row.newLine = row.kind == DiffRowKind::Removed ? 0 : newLine++;
            row.text = QStringLiteral("\tint value_%1 = compute(other_%1, %2); // ").arg(file.rows.size()).arg(i)
                + (cjk ? wide : QStringLiteral("explanation of the step")) + prose;
            file.rows.append(row);
            if (row.kind != DiffRowKind::Context)
                file.setSpans(file.rows.size() - 1, QList<InlineSpan>{{5, 12}});
        }
        hunk.endRow = static_cast<int>(file.rows.size());
        file.hunks.append(hunk);
    }
    return file;
}

// Both sides of every row in spans of 5 units with a gap of 1 between,
// cycling through the styles: far busier than real colouring.
std::shared_ptr<const RowStyles> makeStyles(const std::shared_ptr<const FileRows>& file)
{
    auto styles = std::make_shared<RowStyles>();
    styles->rows = file;
    styles->rowCount = static_cast<std::int32_t>(file->rows.size());
    int style = 1;
    for (const DiffRow& row : file->rows) {
        for (int side = 0; side < 2; ++side) {
            styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
            for (int at = 0; at + 5 <= row.text.size(); at += 6) {
                StyleSpan span;
                span.start = at;
                span.length = 5;
                span.style = static_cast<SyntaxStyle>(style);
                style = style % (kSyntaxStyleCount - 1) + 1;
                styles->spans.push_back(span);
            }
        }
    }
    styles->sideStart.push_back(static_cast<std::uint32_t>(styles->spans.size()));
    return styles;
}

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

void report(const char* name, double value)
{
    std::printf("%-28s %10.2f\n", name, value);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rows = 100000;
    bool cjk = false;
    bool wrap = false;
    bool split = false;
    bool withStyles = false;
    int batch = 0;
    int words = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--rows" && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == "--cjk")
            cjk = true;
        else if (args[i] == "--words" && i + 1 < args.size())
            words = args[++i].toInt();
        else if (args[i] == "--wrap")
            wrap = true;
        else if (args[i] == "--split")
            split = true;
        else if (args[i] == "--styles")
            withStyles = true;
        else if (args[i] == "--batched" && i + 1 < args.size())
            batch = args[++i].toInt();
    }

    const auto shared = std::make_shared<const FileRows>(makeFile(rows, cjk, words));
    const FileRows& file = *shared;
    DiffRowModel model;
    DiffRowDelegate delegate;
    delegate.setModel(&model);
    ViewState view;
    view.mode = split ? ViewMode::Split : ViewMode::Unified;
    delegate.setViewState(view);
    DiffListView list;
    if (batch > 0) {
        list.setLayoutMode(QListView::Batched);
        list.setBatchSize(batch);
    }
    list.setItemDelegate(&delegate);
    list.setModel(&model);
    list.resize(1000, 800);
    list.show();
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    model.setContent(&file, view, {});
    view.wrap = wrap;
    delegate.setViewState(view);
    list.setWordWrap(wrap);
    QCoreApplication::processEvents();
    report("lay out file", ms(t));
    list.viewport()->repaint();
    report("show file", ms(t));
    // One whole layout of the rows as they are, as a resize that changes
    // the width runs it: each is one step of the GUI thread.
    double longest = 0;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        list.doItemsLayout();
        longest = std::max(longest, ms(t));
    }
    report("lay out again (longest)", longest);
    if (withStyles) {
        // The step of the GUI thread when colours arrive: taking the
        // table and painting the rows in view with it.
        const auto styles = makeStyles(shared);
        t.restart();
        delegate.setRowStyles(styles, shared);
        list.viewport()->repaint();
        report("styles arrive", ms(t));
    }
    std::printf("%-28s %10d\n", "display rows", model.rowCount());

    t.restart();
    const int width = delegate.contentWidth();
    report("content width (first)", ms(t));
    t.restart();
    delegate.contentWidth();
    report("content width (cached)", ms(t));
    std::printf("%-28s %10d\n", "content width px", width);

    QScrollBar* bar = list.verticalScrollBar();
    const int steps = 200;
    t.restart();
    for (int i = 0; i < steps; ++i) {
        bar->setValue(bar->value() + bar->pageStep() / 3);
        list.viewport()->repaint();
    }
    report("scroll step (mean)", ms(t) / steps);

    t.restart();
    for (int i = 0; i < 20; ++i) {
        bar->setValue(i % 2 ? 0 : bar->maximum());
        list.viewport()->repaint();
    }
    report("jump top/bottom (mean)", ms(t) / 20);

    t.restart();
    for (int i = 0; i < 20; ++i) {
        list.resize(1000 - 10 * (i + 1), 800);
        QCoreApplication::processEvents();
        list.viewport()->repaint();
    }
    report("resize step (mean)", ms(t) / 20);

    t.restart();
    model.setContent(&file, view, {});
    QCoreApplication::processEvents();
    list.viewport()->repaint();
    report("refresh same file", ms(t));
    return 0;
}
