#include "core/models/model/GridCellPainter.h"

namespace korr::ui {

namespace {

BitmapCellPainter*& installedPainter()
{
    static BitmapCellPainter* painter = nullptr;
    return painter;
}

CellFontHook*& installedFontHook()
{
    static CellFontHook* hook = nullptr;
    return hook;
}

} // namespace

BitmapCellPainter* setBitmapCellPainter(BitmapCellPainter* painter)
{
    BitmapCellPainter* previous = installedPainter();
    installedPainter() = painter;
    return previous;
}

BitmapCellPainter* bitmapCellPainter()
{
    return installedPainter();
}

CellFontHook* setCellFontHook(CellFontHook* hook)
{
    CellFontHook* previous = installedFontHook();
    installedFontHook() = hook;
    return previous;
}

CellFontHook* cellFontHook()
{
    return installedFontHook();
}

} // namespace korr::ui
