#include "framework/app.h"
#include "framework/components/deep_link.h"
#include "framework/linux/desktop_entry.h"
#include "framework/linux/scheme_handlers.h"

namespace fw {

Result<> DeepLink::register_all(App& app) {
  auto program = xdg::current_program();
  if (!program) return error(program.error());
  return xdg::register_scheme_handler({app.context().identifier, app.context().product_name,
                                       program.value(), schemes_, app.context().default_icon});
}

}  // namespace fw
