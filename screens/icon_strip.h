// The first screen routine: inflates the icon strip into chip memory and defines bitmap handles
// 13 and 14 over it.
#pragma once

void load_icon_strip();
