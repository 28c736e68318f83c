#include "standins.hpp"


namespace zq_shell::app::standins {

zq::Status<std::string> apply_os_autostart(zq_webview::App&, bool) { return zq::ok(); }


}  // namespace zq_shell::app::standins
