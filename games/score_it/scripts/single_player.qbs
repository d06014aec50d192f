# Score it, single player: a straight shot as the basket comes back through the middle, the
# 30-second clock played out, a new match, then back to the game's menu.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
click PlayButton
expect-active Game_play_screen
expect-text GameTime ^30$ 0
expect-text Player_1_NameText ^Ann$ 0
expect-hidden Player_2NameOBJ 0
expect-hidden CountDownTimerObject 0
# The basket heads left first and passes the middle again about four seconds in.
wait 2
drag 360 1024 360 800 0.1
expect-text Player_1_TimeText ^[12]$ 3
expect-text GameTime ^2[0-9]$ 0
screenshot score_it_single_play.png
expect-active ResultsPanel 30
expect-text ResultsText "^Your Score Is \n[12]$" 0
expect-active YoulosePanel 0
screenshot score_it_single_result.png
click ReplayButton
expect-hidden ResultsPanel
expect-text GameTime ^30$ 0
expect-text Player_1_TimeText ^0$ 0
click MatchMenuButton
expect-active main_menu_screen
quit
