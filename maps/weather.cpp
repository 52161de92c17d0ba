#include "maps/weather.h"

namespace kt {

void StartWeather(int) {}
void LoadWeatherGraphic() {}
void UpdateWeather() {}
void DrawWeather(Surface*) {}
void ClearWeather() {}

}  // namespace kt
