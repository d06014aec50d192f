# Get the coins alone: roll the ball off the right edge (a point lost), wait for the clock, see
# the score and the best score, play again, then leave through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
screenshot coins_menu.png
click PlayButton
expect-text GameTime ^30$
expect-active Ball 2
joystick getTgeCoinJoystick 1 0 0.35
expect-text Player_1_TimeText ^-1$ 8
joystick getTgeCoinJoystick -1 0 0.35
screenshot coins_single_play.png
expect-active ResultsPanel 35
expect-text ResultsText "^Your Score Is -?[0-9]+\n"
screenshot coins_single_result.png
click ReplayButton
expect-hidden ResultsPanel
expect-text GameTime ^30$
expect-active Ball 2
click MatchMenuButton
expect-active main_menu_screen 10
quit
