#include "PlotQuantity.h"

#include <bit>
#include <cstring>

namespace {

struct CatalogueEntry {
    const char* label;
    double defaultMin;
    double defaultMax;
    double factor;
};

// Pa to mmHg as the program has always shown it: 1/133.3333 rather than 1/133.322, so
// that the default range reads 0 to 160 mmHg.
constexpr double kPressureFactor = std::bit_cast<double>(uint64_t{0x3F7EB851FF2E48F5});

constexpr CatalogueEntry kCatalogue[plot_type::Count] = {
    {"t[s]", 0, 0.8, 1},
    {"P[mmHg]", 0, 21333.33251953125, kPressureFactor},
    {"V[ml]", 0.00002, 0.0002, 1000000},
    // In litres per second, the unit the factor takes the model's m3/s to.
    {"F[l/s]", -0.0005, 0.0012, 1000},
    {"Vm[mV]", -90, 40, 1},
    {"CCa[mM]", 0, 0.00008, 100000},
    {"IK[uA/cm2]", 0, 6, 1},
    {"Ix[uA/cm2]", -0.5, 3, 1},
    {"Is[uA/cm2]", -6, 0, 1},
    {"Ist[uA/cm2]", 0, 9, 1},
    {"INa[uA/cm2]", -20, 1, 1},
};

} // namespace

bool GetPlotQuantity(uint32_t type, PlotQuantity& quantity) {
    if (type >= plot_type::Count) {
        // PlotQuantity has no default values, so these keep a caller that ignores the result from
        // reading unset fields.
        quantity.label[0] = '\0';
        quantity.defaultMin = 0;
        quantity.defaultMax = 0;
        quantity.factor = 1;
        return false;
    }
    const CatalogueEntry& entry = kCatalogue[type];
    std::strncpy(quantity.label, entry.label, sizeof quantity.label - 1);
    quantity.label[sizeof quantity.label - 1] = '\0';
    quantity.defaultMin = entry.defaultMin;
    quantity.defaultMax = entry.defaultMax;
    quantity.factor = entry.factor;
    return true;
}

double DisplayFactor(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return quantity.factor;
}
