/*
 * Resets state by calling the modules' own load functions one after another; a new module with
 * variables needs its call here, or their values survive into the next run.
 */
#include "ui/data_segment.h"

#include "capture/capture_state.h"
#include "capture/line_store.h"
#include "config/configuration.h"
#include "mode/calibrate.h"
#include "mode/picture_geometry.h"
#include "mode/sample_clock.h"
#include "render/colour_order.h"
#include "render/image_row.h"
#include "render/repeated_rows.h"
#include "ui/main_program.h"

void LoadDataSegment() {
    LoadCaptureTickData();
    LoadLineStoreData();
    LoadConfigurationData();
    LoadPictureGeometryData();
    LoadCalibrationData();
    LoadSampleClockData();
    LoadColourOrderData();
    LoadImageRowData();
    LoadRepeatedRowsData();
    LoadMainProgramData();
}
