#pragma once

#include "engine/Controls.h"

namespace vorntest
{

using vorn::sameControls;

} // namespace vorntest
