#pragma once

#include <map>
#include <string>
#include <string_view>

#include <QPointer>

#include "app/BaseToolViewModel.h"

namespace orvane {

// The live tool view models by their tool's raw value. The image tools' view models enter
// themselves when they are made; the design tools' window content enters its view model. A later
// entry under a key replaces the earlier one; entries are not removed (a view model that is gone
// is no longer found). GUI thread only.
class ToolRegistry {
public:
    void enter(BaseToolViewModel& model);
    BaseToolViewModel* find(std::string_view key) const;

private:
    std::map<std::string, QPointer<BaseToolViewModel>, std::less<>> m_entries;
};

// The process-wide registry, made empty on first use.
ToolRegistry& toolRegistry();

}  // namespace orvane
