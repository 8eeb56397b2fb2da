// Hook bodies of the browser-hosted mode. The placement layer fills these in with its
// simulated window system; the contracts are in serve.h.
#include "native/shell/serve.h"

namespace kova::serve_hooks {

void install(AppCore&, MainThread&, const ServeOptions&) {}
void shutdown(AppCore&) {}

}  // namespace kova::serve_hooks
