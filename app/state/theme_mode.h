#pragma once

// The window's colours: light, dark, or as the desktop says.
enum class ThemeMode { light, system, dark };
