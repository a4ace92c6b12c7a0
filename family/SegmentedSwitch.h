#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace family
{

// A row of labelled segments of which one is selected; the user picks one by releasing the
// mouse over it. Message thread only.
class SegmentedSwitch : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Shows a stored choice: selects i, limited to the existing segments, without onChange.
    void setSelected(int i);
    int getSelected() const { return selected; }

    // The segment under a horizontal position in pixels, limited to the existing segments.
    int indexAt(int x) const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // A pick by the user: selects i like setSelected, then calls onChange(i).
    virtual void userPicked(int i);

    std::function<void(int)> onChange;
    juce::StringArray labels; // one per segment
    bool pills = false;       // false: one trough with a raised selection; true: separate pills

private:
    void paintTrough(juce::Graphics&);
    void paintPills(juce::Graphics&);

    int selected = 0;
    int hover = -1; // the segment under the mouse, -1 when none
};

} // namespace family
