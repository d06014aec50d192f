# Monster road online, the party creator with a long nickname: creates the party, moves its
# monster with the keys and the lane buttons, plays the 40 s to a result announced from its own
# scores, then accepts the friend's replay and leaves mid-match.
expect-active NicknamePanel
type NickNameText Annabel-Longname-Rider
click SaveNameButton
expect-active main_menu_screen
screenshot monster_road_menu.png
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
expect-active CountDownpanel 60
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Annabel-Longname-Rider$
expect-text Player_2_NameText ^Bob$
expect-active SwipeController 10
press a
click MoveRightButton
hold d 0.2
screenshot monster_road_online_play.png
expect-active ResultsPanel 60
expect-text ResultsText "^Annabel-Longname-Rider  -?[0-9]+\nBob  -?[0-9]+$"
screenshot monster_road_online_master.png
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-hidden ResultsPanel 10
expect-active SwipeController 15
click MatchMenuButton
expect-active GameButtons 15
quit
