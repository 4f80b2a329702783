// The tool codes that the drawing-tools box and the canvas share.
#pragma once

enum DrawToolCode {
    TOOL_NONE = 0,
    TOOL_SELECTION = 1,
    TOOL_ERASER = 2,
    TOOL_COLOR_REPLACER = 3,
    TOOL_PICK_COLOR = 4,
    TOOL_FILL = 5,
    TOOL_PENCIL = 6,
    TOOL_BRUSH = 7,
    TOOL_TEXT = 8,
    TOOL_LINE = 9,
    TOOL_RECTANGLE = 10,
    TOOL_ROUND_RECTANGLE = 11,
    TOOL_ELLIPSE = 12,
    TOOL_FLIP_VERTICAL = 13,
    TOOL_FLIP_HORIZONTAL = 14,
    TOOL_ROTATE = 15,
    TOOL_HOT_SPOT = 16,
    TOOL_COUNT = 17,
};
