#include "family/FamilyFont.h"
#include "tests/family/KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{

double inkOfText(const juce::Font& font)
{
    const auto image = kittest::paint(600, 80,
                                      [&](juce::Graphics& g)
                                      {
                                          g.setColour(juce::Colours::black);
                                          g.setFont(font);
                                          g.drawText("Hamburgefonstiv 0123", 0, 0, 600, 80,
                                                     juce::Justification::centredLeft, false);
                                      });
    return kittest::ink(image, image.getBounds());
}

} // namespace

TEST(FamilyFont, TheFamilyIsInstalled)
{
    EXPECT_TRUE(juce::Font::findAllTypefaceNames().contains(family::familyTypefaceName()));
    const auto styles = juce::Font::findAllTypefaceStyles(family::familyTypefaceName());
    EXPECT_TRUE(styles.contains("Light"));
    EXPECT_TRUE(styles.contains("Regular"));
}

// The framework falls back to another face without a word when a style is missing, so only
// the rendered ink proves that the Light face is the one drawn.
TEST(FamilyFont, LightRendersVisiblyThinnerThanRegular)
{
    const auto light = inkOfText(family::familyFont(40.0f, true));
    const auto regular = inkOfText(family::familyFont(40.0f, false));
    EXPECT_GT(regular, 0.0);
    EXPECT_LT(light, 0.85 * regular) << "light " << light << ", regular " << regular;
}

// A family the system lacks would draw in the framework's default face.
TEST(FamilyFont, DrawsInItsOwnFaceNotTheDefault)
{
    const auto regular = inkOfText(family::familyFont(40.0f, false));
    const auto fallback =
        inkOfText(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 40.0f));
    EXPECT_GT(std::abs(regular - fallback), 0.02 * regular);
}
