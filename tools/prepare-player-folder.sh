#!/usr/bin/env bash
# Prepares the player's folder: the game keeps strictly to its working directory.
#   usage: prepare-player-folder.sh PLAYER_DIR STAGED_ASSETS_DIR
# Pictures, font and help page are refreshed from the build on every run; the
# player's data files are created only when missing and never overwritten.
set -euo pipefail
dir=$1
assets=$2

mkdir -p "$dir/data/users" "$dir/data/stocks" "$dir/images/posts" "$dir/fonts"

# Read-only assets: copy over (they belong to the game, not to the player).
for f in "$assets"/images/*; do
  [ -f "$f" ] && cp -f "$f" "$dir/images/"
done
cp -f "$assets"/fonts/* "$dir/fonts/"

seed() {  # seed FILE CONTENT: write CONTENT only if FILE does not exist yet
  [ -e "$1" ] || printf '%s' "$2" > "$1"
}
seed "$dir/data/users/user.json" '[]'
seed "$dir/data/users/purchased_apps.json" '[]'
seed "$dir/data/videos.json" '{}'
seed "$dir/data/keywords.json" '["poop", "quibbet"]'
for s in pingles poopsi abibos crapple; do
  seed "$dir/data/stocks/$s.json" '[[0], [0]]'
done
