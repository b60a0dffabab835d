#pragma once

#include "app/BaseToolViewModel.h"

namespace orvane {

// The design tools window's tool view model. It keeps nothing of its own: the page never sets the
// busy or prompt state, and the frame's check does nothing here. GUI thread only.
class DesignToolsViewModel : public BaseToolViewModel {
    Q_OBJECT

public:
    explicit DesignToolsViewModel(QObject* parent = nullptr);

    // Marks the page as updated; nothing on the page reads the time, so nothing visible changes.
    void refresh() override;
};

}  // namespace orvane
