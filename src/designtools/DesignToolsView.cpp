/*
 * Assembles the design tools page. Each of five row view models builds its row description, which
 * becomes a row view that then owns the model. A sixth, invisible row is made from the dock's
 * placeholder description and pairs with the dock row. The rows are paired into three bands
 * stacked with inset dividers between them, and the whole stack goes inside the base tool frame
 * along with the tool view model and the help action.
 */
#include "designtools/DesignToolsView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/BaseToolView.h"
#include "app/HomeViewModel.h"
#include "designtools/AlignmentViewModel.h"
#include "designtools/DesignToolsButton.h"
#include "designtools/DesignToolsRowView.h"
#include "designtools/DesignToolsViewModel.h"
#include "designtools/DividerView.h"
#include "designtools/DockViewModel.h"
#include "designtools/FillerView.h"
#include "designtools/RotationViewModel.h"
#include "designtools/SelectionViewModel.h"
#include "designtools/SizeViewModel.h"
#include "ui/Metrics.h"

namespace orvane {

namespace {

// A row and the view model behind it, which the row keeps.
template <typename Model>
DesignToolsRowView* rowOf(HomeViewModel& root, Model* model, const DesignToolsRow& row) {
    auto* view = new DesignToolsRowView(root, row);
    // The row view becomes the model's parent, so the model is deleted with its row and the row's
    // actions that capture the model stay valid while the row exists.
    model->setParent(view);
    return view;
}

// Left row, filler, divider, filler, right row, as high as the taller row. A row that ends with
// a filler stretches to the band's height; the others keep their own height at the top.
QWidget* makeBand(DesignToolsRowView* left, DesignToolsRowView* right, QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto place = [layout](DesignToolsRowView* row) {
        layout->addWidget(row, 0, row->endsWithFiller() ? Qt::Alignment() : Qt::AlignTop);
    };
    place(left);
    // The two stretching fillers split the spare width between them, so the divider sits midway
    // between the two rows.
    layout->addWidget(new FillerView(view), 1);
    layout->addWidget(new DividerView(Qt::Vertical, view));
    layout->addWidget(new FillerView(view), 1);
    place(right);
    // A fixed vertical policy keeps each band at its preferred height instead of growing with the
    // page.
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return view;
}

QWidget* insetDivider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    const int inset = int(metrics::largePadding);
    layout->setContentsMargins(inset, 0, inset, 0);
    layout->addWidget(new DividerView(Qt::Horizontal, holder));
    return holder;
}

}  // namespace

DesignToolsView::DesignToolsView(DesignToolsViewModel& viewModel, HomeViewModel& root,
                                 TitleBar::HelpAction help, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel) {
    setFixedWidth(pageWidth);

    // The content is made without a parent; it is handed to the frame below.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* alignment = new AlignmentViewModel(root);
    m_alignment = rowOf(root, alignment, alignment->row());
    auto* size = new SizeViewModel;
    m_size = rowOf(root, size, size->row());
    auto* selection = new SelectionViewModel;
    m_selection = rowOf(root, selection, selection->row());
    auto* rotation = new RotationViewModel;
    m_rotation = rowOf(root, rotation, rotation->row());
    auto* dock = new DockViewModel;
    m_dock = rowOf(root, dock, dock->row());
    m_placeholder = new DesignToolsRowView(root, DockViewModel::placeholderRow());
    // Only keeps the space of a row: nothing drawn, no click taken.
    auto* hidden = new QGraphicsOpacityEffect(m_placeholder);
    hidden->setOpacity(0);
    m_placeholder->setGraphicsEffect(hidden);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (auto* reference = m_alignment->buttonAt(2, 2)) {
        connect(&root, &HomeViewModel::isRelativeToSlideChanged, reference,
                [reference, alignment] { reference->setLocalizedKey(alignment->referenceKey()); });
    }

    m_bands[0] = makeBand(m_alignment, m_size, content);
    m_bands[1] = makeBand(m_selection, m_rotation, content);
    m_bands[2] = makeBand(m_dock, m_placeholder, content);
    stack->addWidget(m_bands[0]);
    stack->addWidget(insetDivider(content));
    stack->addWidget(m_bands[1]);
    stack->addWidget(insetDivider(content));
    stack->addWidget(m_bands[2]);

    m_frame = new BaseToolView(viewModel, content, std::move(help), this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_frame);
}

}  // namespace orvane
