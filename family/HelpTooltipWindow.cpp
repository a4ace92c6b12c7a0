#include "family/HelpTooltipWindow.h"

#include "family/HelpButton.h"
#include "family/HelpSetting.h"
#include "family/TooltipAudit.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace family
{

HelpTooltipWindow::HelpTooltipWindow(juce::Component* parent) : juce::TooltipWindow(parent, 700)
{
    auditor.target = parent;
    // Present but empty counts too: the variable is a switch for developers.
    if (std::getenv("ZR_TIPS") != nullptr)
        auditor.startTimer(120);
}

bool HelpTooltipWindow::mayShowTipFor(const juce::Component& component)
{
    return helpOn() || dynamic_cast<const HelpButton*>(&component) != nullptr;
}

juce::String HelpTooltipWindow::getTipFor(juce::Component& component)
{
    return mayShowTipFor(component) ? juce::TooltipWindow::getTipFor(component) : juce::String();
}

// Runs once; the layout is only final after the first layout pass of the editor.
void HelpTooltipWindow::Auditor::timerCallback()
{
    stopTimer();
    auto* component = target.get();
    if (component == nullptr)
        return;

    std::printf("--- help text audit of %s (%dx%d)\n", typeid(*component).name(),
                component->getWidth(), component->getHeight());
    auditTooltips(*component, 0);
    std::fflush(stdout);
}

} // namespace family
