#pragma once
// The graphics library of the virtual PC: drivers, modes, images, viewports, text and palettes,
// under the names the receiver calls.
#include <cstdint>

enum GraphicsDriver : int16_t {
    DETECT = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMONO = 5,
    IBM8514 = 6,
    HERCMONO = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10,
};

enum GraphicsResult : int {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
};

constexpr int COPY_PUT = 0;
constexpr int LEFT_TEXT = 0;
constexpr int CENTER_TEXT = 1;
constexpr int RIGHT_TEXT = 2;
constexpr int BOTTOM_TEXT = 0;
constexpr int TOP_TEXT = 2;
constexpr int MAXCOLORS = 15;

struct palettetype {
    uint8_t size;
    int8_t colors[MAXCOLORS + 1];
};

// A driver image that can be registered; the built-in families.
struct BgiDriverImage;
extern const BgiDriverImage CGA_driver;
extern const BgiDriverImage EGAVGA_driver;
extern const BgiDriverImage Herc_driver;
extern const BgiDriverImage ATT_driver;

// The file from which initgraph loads the IBM 8514 driver, in the current directory.
constexpr const char* kIbm8514DriverFile = "IBM8514.BGI";

int registerbgidriver(const BgiDriverImage& image);
void initgraph(int* driver, int* mode, const char* path);
int graphresult();
const char* grapherrormsg(int errorCode);
void restorecrtmode();
void setgraphmode(int mode);

int getmaxx();
int getmaxy();
void getaspectratio(int* xasp, int* yasp);

unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* image);
void putimage(int left, int top, const void* image, int op);

void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();
void cleardevice();

void settextjustify(int horizontal, int vertical);
void outtextxy(int x, int y, const char* text);
void setcolor(int colour);

void setallpalette(const palettetype* palette);
void setpalette(int entry, int colour);
void setrgbpalette(int entry, int red, int green, int blue);
