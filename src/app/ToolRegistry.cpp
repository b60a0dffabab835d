/*
 * Keeps one guarded pointer per raw value; a later entry replaces the earlier, and destroyed
 * models look up as null.
 */
#include "app/ToolRegistry.h"

namespace orvane {

void ToolRegistry::enter(BaseToolViewModel& model) {
    m_entries[std::string(rawValue(model.kind()))] = &model;
}

BaseToolViewModel* ToolRegistry::find(std::string_view key) const {
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second.data();
}

ToolRegistry& toolRegistry() {
    static ToolRegistry registry;
    return registry;
}

}  // namespace orvane
