#pragma once

// The responsiveness line "suggestions": the new-firearm form over a collection of 3,000 and
// 30,000 firearms whose makes, models and other typed values are spread as a collector's are
// (15,000 distinct models at 30,000): the UI thread's longest gap while the form opens and loads
// its suggestions, while a person types into each suggestion field, and when Tab goes from the
// make into the model, each beside the same timer with nothing running for as long; with the
// longest wait from a key to its text in the box. `runs` alternating runs of each.
void suggestionsResponsiveness(int runs);
