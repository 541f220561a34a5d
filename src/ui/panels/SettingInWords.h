#pragma once
// A parameter setting of a scenario or a lesson's step as the info bar names and shows it:
// "Left Ventricle: kChem [Pa/(mol/l)] = 1.35e+08", "LV->Aorta: R [Pa*s/m3] = 2.2e+07",
// "frequency [1/min] = 90".

#include "study/Scenario.h"

#include <QString>

QString ScenarioSettingInWords(const ScenarioSetting& setting);
