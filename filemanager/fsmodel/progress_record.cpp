// The progress callback of a running file operation.
#include "filemanager/fsmodel/progress_record.h"

namespace norp {

bool CallProgress(std::uint8_t phase, ProgressRecord& record) {
    return record.Callback ? record.Callback(phase, record.Owner) : false;
}

} // namespace norp
