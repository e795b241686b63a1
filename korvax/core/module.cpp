// Start and exit of the engine module: the process-wide records get their
// start values when the library is loaded; when it is unloaded every open
// database is closed (a modified one is saved by its close).

#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"

namespace korvax {

namespace {

struct EngineModule {
    EngineModule()
    {
        TDBPoolManager::Instance();
        ResetFrameState();
    }
    ~EngineModule()
    {
        try {
            TDBPoolManager::Instance().CloseAll();
        } catch (...) {
            // Nothing can be reported while the library is unloaded.
        }
    }
};

EngineModule g_module;

} // namespace

} // namespace korvax
