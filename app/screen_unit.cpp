/*
 * Draws a screen through the sprite layout when it has one and drawsLayout agrees; otherwise only
 * endDraw runs.
 */
#include "app/screen_unit.h"

#include "app/screen_draw.h"
#include "render/trans_draw_context.h"

RK_REGISTER_ABSTRACT_CLASS(uScreen, uSprLayout)

uScreen::uScreen() { screenUnitSetup(*this); }

void uScreen::draw(cDrawContext& context)
{
    if (hasLayout() && drawsLayout())
        uSprLayout::draw(context);
    else
        endDraw(transOf(context));
}
