// The steels a lamination can be punched from, and the iron loss each gives at a flux density,
// a thickness and a mains frequency.
#pragma once

#include <span>
#include <string_view>

namespace trasfo::workshop {

// A grade of non-oriented electrical steel, as rolled 0.50 mm thick.
struct SteelGrade {
    std::string_view name;    // "M530-50A"
    float loss_at_1_0_tesla;  // W/kg at 50 Hz, 0.50 mm, 1.0 T peak: the guaranteed maximum
    float loss_at_1_5_tesla;  // the same at 1.5 T
    float resistivity_ohm_m;  // typical
    float density_kg_per_m3;  // conventional
};

// The grades offered, the first one at first.
std::span<const SteelGrade> steel_grades();
inline constexpr int first_steel_grade = 0;

// What the grades' losses are measured at.
inline constexpr int grade_thickness_um = 500;
inline constexpr float grade_loss_hz = 50.0f;

// The grade's specific loss at 50 Hz and 0.50 mm, W/kg, at a peak flux density in gauss.
float grade_loss(const SteelGrade& grade, float gauss);

// The classical eddy-current loss of a sheet, W/kg: pi^2 t^2 f^2 B^2 / (6 rho gamma).
float eddy_current_loss(const SteelGrade& grade, float gauss, int thickness_um, float hz);

// The specific iron loss of the grade, W/kg, at a peak flux density in gauss, a sheet thickness
// and a frequency: the grade's loss with its eddy-current part at 0.50 mm and 50 Hz taken out,
// the rest taken as growing with the frequency, and the eddy-current part of the sheet and the
// frequency put back. An estimate away from 0.50 mm and 50 Hz.
float specific_iron_loss(const SteelGrade& grade, float gauss, int thickness_um, float hz);

}  // namespace trasfo::workshop
