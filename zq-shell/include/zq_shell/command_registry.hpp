#pragma once
// The description of the pages' 60 commands, for the bindings export: exactly the commands the
// shell's dispatcher answers, in its order.

#include <vector>
#include <zq_json/bindings.hpp>

namespace zq_shell::command_registry {

// The 60 command descriptions in list order; the registry is left holding every type they use.
std::vector<zq_json::CommandDescription> collect_command_types(zq_json::TypeRegistry& registry);

}  // namespace zq_shell::command_registry
