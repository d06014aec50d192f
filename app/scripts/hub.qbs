# The hub on a first start: the advert question, the nickname (24 characters), the sound switch,
# the quit question, a game and back.
#   quillbox --headless --layout-check --script app/scripts/hub.qbs
expect-active GDPRPanel
click DeclineButton
expect-active NicknamePanel
type NickNameText Annabel-Lee Marchbanks
click SaveNameButton
expect-hidden NicknamePanel
expect-text PlayerNameText "^Annabel-Lee Marchbanks$" 0
click SoundButton
click SoundButton
screenshot hub.png
# Escape asks before quitting; Stay keeps the hub.
press escape
expect-active QuitPanel 0
screenshot hub_quit.png
click StayButton
expect-hidden QuitPanel 0
click Game10Button
expect-active LoadingScreen 0
expect-active main_menu_screen 5
# Escape on a game's menu goes back to the hub.
press escape
expect-active PlayerCard 5
quit
