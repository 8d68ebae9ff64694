/*
 * Runs colourRows on a worker and posts its styles to the session, tagged with the file index and
 * generation they were asked for. Styles for the hunks in view may arrive first, as a separate
 * call.
 */
#include "viewer/rowcolouring.h"

#include "viewer/filesession.h"

#include "syntax/colouring.h"

namespace patch {

WorkerHandle startRowColouring(FileSession* session, std::shared_ptr<const FileRows> rows,
                               const QString& displayPath, int index, int generation, HunksInView inView)
{
    WorkerHandle handle = WorkerHandle::forReceiver(session);
    // The lambda posts and reads the cancel flag through this copy, while `handle` goes back to
    // the caller.
    const WorkerHandle worker = handle;
    if (!handle.start([worker, rows = std::move(rows), displayPath, index, generation, inView] {
            const auto deliverInView = [&worker, index, generation](std::shared_ptr<const RowStyles> styles) {
                worker.post<FileSession>([styles = std::move(styles), index, generation](FileSession& s) {
                    s.onRowsColouredInView(index, generation, styles);
                });
            };
            const Colouring colouring = colourRows(rows, displayPath, worker.cancelFlag(), kColouringBudgetMs,
                                                   FragmentRules{}, inView, deliverInView);
            if (colouring.end == ColouringEnd::Stopped)
                return;
            // Null styles are posted too, so the session learns that the pass is over.
            worker.post<FileSession>([styles = colouring.styles, index, generation](FileSession& s) {
                s.onRowsColoured(index, generation, styles);
            });
        }))
        return WorkerHandle();
    return handle;
}

}  // namespace patch
