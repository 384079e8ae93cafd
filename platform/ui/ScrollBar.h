#pragma once
// A horizontal or vertical scroll bar: arrows at both ends, page areas and a
// thumb. A bar one column wide is vertical, any other is horizontal.

#include "View.h"

namespace ui {

class ScrollBar : public View {
public:
    explicit ScrollBar(const Rect& bounds);

    int value() const { return value_; }
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    int pageStep() const { return pageStep_; }
    int arrowStep() const { return arrowStep_; }
    bool isVertical() const { return width() == 1; }

    // Sets all parameters at once. The maximum is raised to at least the
    // minimum and the value clamped into the range; the bar redraws only
    // when something changed and broadcasts cmdScrollBarMoved (source: the
    // bar) to its owner when the value changed.
    void setParams(int value, int min, int max, int pageStep, int arrowStep);
    void setValue(int value);
    void setRange(int min, int max);
    void setStep(int pageStep, int arrowStep);

    void draw() override;
    void handleEvent(Event& ev) override;
    std::string_view getPalette() const override;

protected:
    // Tells the owner that the value changed.
    virtual void scrollDraw();

private:
    // Shows the thumb moved from cell `from` to cell `to` along the axis.
    void moveThumb(int from, int to);

private:
    int value_ = 0;
    int min_ = 0;
    int max_ = 0;
    int pageStep_ = 1;
    int arrowStep_ = 1;
};

} // namespace ui
