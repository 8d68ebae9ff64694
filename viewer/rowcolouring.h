#pragma once
// The second pass over a file's rows: their syntax colours, made on a worker
// of their own once the rows are shown in plain text.

#include "materialize/filerows.h"
#include "syntax/colouring.h"
#include "worker/workerhandle.h"

#include <QString>

#include <memory>

namespace patch {

class FileSession;

// Starts colouring `rows` (the rows of file `index` of the request
// `generation`) for `session`. The result comes back as
// session.onRowsColoured(index, generation, styles), styles null when the
// file stays plain; before it, for a large file, the hunks of `inView`
// coloured come as session.onRowsColouredInView (colourRows' onInView).
// Nothing comes back once the handle is stopped, nor from a pass stopped by
// it. An empty handle: no worker could start.
WorkerHandle startRowColouring(FileSession* session, std::shared_ptr<const FileRows> rows,
                               const QString& displayPath, int index, int generation,
                               HunksInView inView = {});

}  // namespace patch
