#pragma once
// What a worker's result is handed to on the GUI thread. The viewer
// implements it; the queued delivery finds it with a type-safe cast.

#include "scan/records.h"

#include <QObject>

#include <memory>

namespace patch {

class JobReceiver {
public:
    virtual ~JobReceiver() = default;
    virtual void onScanResult(std::shared_ptr<ScanOutcome> result) = 0;
    virtual void onMaterialized(int fileIndex, int generation, std::shared_ptr<DiffFile> file) = 0;
};

}  // namespace patch

#define QuillmereJobReceiver_iid "quillmere.JobReceiver/1"
Q_DECLARE_INTERFACE(patch::JobReceiver, QuillmereJobReceiver_iid)
