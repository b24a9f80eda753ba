// The globals of the settings both editions keep, each a name for a member
// of the edition's own SharedSettings. Included inside an edition's namespace,
// after its SharedSettings; no include guard, since a unit may include both
// editions' stores.

inline bool& AutoRefresh = SharedSettings.AutoRefresh;
inline bool& Stairs = SharedSettings.Stairs;
inline bool& Marks = SharedSettings.Marks;
inline bool& DrawTemperature = SharedSettings.DrawTemperature;
inline bool& DrawFullHour = SharedSettings.DrawFullHour;
inline bool& DrawTitle = SharedSettings.DrawTitle;
inline bool& DrawLastHour = SharedSettings.DrawLastHour;
inline bool& SlideShow = SharedSettings.SlideShow;
inline bool& OneFileLimit = SharedSettings.OneFileLimit;
inline bool& ShowRD = SharedSettings.ShowRD;
inline bool& FullLegendName = SharedSettings.FullLegendName;
inline bool& ShowCorridor = SharedSettings.ShowCorridor;
inline bool& ShowCorridorInLegend = SharedSettings.ShowCorridorInLegend;
inline QString& LimitsDirectory = SharedSettings.LimitsDirectory;
inline QString& Limits_RD_Directory = SharedSettings.Limits_RD_Directory;
inline int& LimitColumnNumber = SharedSettings.LimitColumnNumber;
inline int& LimitRowNumber = SharedSettings.LimitRowNumber;
inline int& Limit_RD_ColumnNumber = SharedSettings.Limit_RD_ColumnNumber;
inline int& Limit_RD_RowNumber = SharedSettings.Limit_RD_RowNumber;
inline int& Dimention = SharedSettings.Dimention;
inline int& RefreshTime = SharedSettings.RefreshTime;
inline int& SlideShowTime = SharedSettings.SlideShowTime;
inline int& ColorFact = SharedSettings.ColorFact;
inline int& ColorPPP = SharedSettings.ColorPPP;
inline int& ColorRD = SharedSettings.ColorRD;
inline int& ColorCor = SharedSettings.ColorCor;
inline int& ColorPerebor = SharedSettings.ColorPerebor;
inline int& ColorHalfPerebor = SharedSettings.ColorHalfPerebor;
inline int& ColorIncomplete = SharedSettings.ColorIncomplete;
