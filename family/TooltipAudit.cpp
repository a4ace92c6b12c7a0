/*
 * Walks a component tree depth first and prints a line for the controls it meets. A component that
 * is not a control prints nothing, but its children are still searched; a skipped one takes its
 * whole subtree with it.
 */
#include "family/TooltipAudit.h"

#include <cstdio>
#include <typeinfo>

namespace family
{

namespace
{

bool isControl(juce::Component& c)
{
    return dynamic_cast<juce::Slider*>(&c) != nullptr ||
           dynamic_cast<juce::Button*>(&c) != nullptr ||
           dynamic_cast<juce::ComboBox*>(&c) != nullptr ||
           dynamic_cast<juce::TooltipClient*>(&c) != nullptr;
}

} // namespace

void auditTooltips(juce::Component& parent, int depth)
{
    for (auto* child : parent.getChildren())
    {
        if (!child->isVisible() || child->getWidth() < 4 || child->getHeight() < 4)
            continue;

        if (!isControl(*child))
        {
            // Depth grows although nothing was printed here, so a button inside one plain panel is
            // indented two spaces when the walk began at 0.
            auditTooltips(*child, depth + 1);
            continue;
        }

        auto* client = dynamic_cast<juce::TooltipClient*>(child);
        const auto tip = client != nullptr ? client->getTooltip() : juce::String();
        // Only the direct parent counts, so this covers a slider's own text box or buttons.
        if (tip.isEmpty() && dynamic_cast<juce::Slider*>(child->getParentComponent()) != nullptr)
            continue;

        const auto* button = dynamic_cast<juce::Button*>(child);
        const auto buttonText = button != nullptr ? button->getButtonText() : juce::String();
        const auto indent = juce::String::repeatedString("  ", depth);
        std::printf("%s%-28s %4d,%4d  %dx%d  [%s]  %s\n", indent.toRawUTF8(), typeid(*child).name(),
                    child->getX(), child->getY(), child->getWidth(), child->getHeight(),
                    buttonText.toRawUTF8(), tip.isEmpty() ? "NO HELP TEXT" : tip.toRawUTF8());
        auditTooltips(*child, depth + 1);
    }
}

} // namespace family
