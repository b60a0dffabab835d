#pragma once

#include <string>

#include "host/AppleScriptBase.h"

namespace orvane {

// No host chosen: runs no script. Queries answer empty values, inserts do nothing and answer
// false, and the window layout only places the application's window.
class NoneApplication final : public AppleScriptBase {
public:
    static const NoneApplication& shared();

    // "None", its name.
    std::string getName() const override;
    // The empty text.
    std::string getVersion() const override;
    // "PowerPoint".
    std::string getType() const override;
    void autoLayout(QWindow* window, double top, bool useDefaultTop) const override;
    QRectF getWindowRect() const override;
    void setWindowRect(double x, double y, double width, double height) const override;
    bool hasOpenPresentation() const override;
    bool openAsNewPresentation(const std::string& file) const override;

private:
    NoneApplication();
};

}  // namespace orvane
