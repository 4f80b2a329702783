#pragma once

// Resources of the capture library.
#define IDD_CAPTURE_SURFACE 130
#define IDD_CAPTURE_MAGNIFIER 131
#define IDC_CAPTURE_WINDOW 132
#define IDC_CAPTURE_REGION 133
#define IDC_CAPTURE_OPEN_HAND 134
