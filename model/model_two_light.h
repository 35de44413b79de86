#pragma once
// A model whose materials blend between their two light maps by mBlendRate (0 the first, 1 the
// second), which scene data animates.
#include "model/model_unit.h"

class uModel2Light : public uModel {
    RK_CLASS(uModel2Light)

public:
    void move() override;
    void addProperties(RkPropertyList& list) override;

    f32 mBlendRate = 0;
};
