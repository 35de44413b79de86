#pragma once
// The standard material a model unit makes of one of its model's material records: technique
// and variation, the type of the kind code, alpha reference and blend, the textures the record
// names and its factors (model/model_format.h lists which word is which).
class cMaterialStandard;
class rModel;

// A new material (reference count 1), or null when `index` names no record or no memory is left.
cMaterialStandard* rkMakeModelMaterial(const rModel& model, unsigned index);
