#pragma once

#include <QString>

#include <optional>

// Where a new project, or a copy of one, may be placed.
namespace ProjectLocation {

// Why a project cannot be placed in folder, or an empty text when it can: the
// folder must not exist yet, and a copy of the project in copiedProjectFolder
// (when given) must not lie inside that project's folder.
QString refusal(const QString &folder, const QString &copiedProjectFolder = QString());
// The same as a check: a refusal is shown through the prompt and gives false.
bool accepts(const QString &folder, const QString &copiedProjectFolder = QString());

// The path of path relative to folder ("" for the folder itself) when it lies
// within the folder, as written or with the links of both resolved; nothing
// when it lies elsewhere. Neither needs to exist.
std::optional<QString> pathWithin(const QString &path, const QString &folder);

} // namespace ProjectLocation
