#pragma once
// The colour dialog of the settings windows, and a panel that shows one
// Windows colour value (0x00BBGGRR). Tests and other windows put their own
// chooser in place of the system's colour dialog.
#include <QFrame>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace lx {

// The chosen colour, or nothing when the dialog was cancelled.
using ColorChooser = std::function<std::optional<std::int32_t>(std::int32_t start, QWidget *parent)>;

// Runs the colour dialog starting at start.
std::optional<std::int32_t> ChooseColor(std::int32_t start, QWidget *parent = nullptr);
// Replaces the colour dialog (empty: the system's); returns the one before.
ColorChooser SetColorChooser(ColorChooser chooser);

// A framed panel filled with a colour; a click emits clicked().
class TColorPanel : public QFrame {
    Q_OBJECT

public:
    explicit TColorPanel(const char *name, QWidget *parent = nullptr);

    std::int32_t Color() const { return m_color; }
    void SetColor(std::int32_t color);

    // Runs the colour dialog from the panel's colour; on OK the panel takes
    // the chosen one. True when chosen.
    bool ChooseFromPanel();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::int32_t m_color = 0;
};

} // namespace lx
