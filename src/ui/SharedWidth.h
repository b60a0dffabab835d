#pragma once

#include <QObject>

class QWidget;

namespace orvane {

// A width shared by a column of views, so that they line up: it starts where its owner says and
// grows to the widest view reported, never shrinking. Owned by the parent of the column.
class SharedWidth : public QObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width NOTIFY widthChanged)

public:
    explicit SharedWidth(double initialWidth = 0, QObject* parent = nullptr);

    double width() const { return m_width; }
    // A view's natural width; the shared width takes it when it is larger.
    void report(double naturalWidth);

signals:
    void widthChanged(double width);

private:
    double m_width;
};

// Puts the view in a frame at least as wide as the shared width, the view placed in it by the
// alignment, and reports the view's natural width whenever it changes. Returns the frame, which
// takes the view's place in a layout; the frame owns the view.
QWidget* sharedWidth(QWidget* view, SharedWidth& width, Qt::Alignment alignment);

}  // namespace orvane
