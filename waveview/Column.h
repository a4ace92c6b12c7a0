#pragma once

namespace vorn
{

// One pixel column of the level display.
struct Column
{
    float level = 0.0f; // the largest envelope level the column covers (linear peak); 0 if none
    bool kept = false;  // at least half of the column's samples lie inside kept segments
};

} // namespace vorn
